#pragma once

#include "core/SpliceRun.h"
#include "ui/commands/LongRunNotice.h"

#include <QString>

namespace quarvel::ui {

class RunWindow;

// The main window as the host of a splice run. Nothing is locked: Cancel is
// polled after each chunk and between the steps of a rebuild from the
// recovery chunks, and a confirmed cancel ends the program. A rebuild shows
// on the counter and the chunk bar; the overall bar never goes back when the
// copy starts again with the rebuilt chunks. Every
// message it tells ends the run; after a long rebuild the desktop is told
// too.
class SpliceWindowHost : public core::SpliceHost
{
public:
    explicit SpliceWindowHost(RunWindow& window) : m_window(window) {}

    void descriptorMissing() override;
    void descriptorRefused(const core::Error& error) override;
    bool confirmSplice(const core::Descriptor& descriptor) override;
    void rebuildStarted(const core::Descriptor& descriptor) override;
    void chunkStarted(std::int64_t chunk, std::int64_t chunkCount) override;
    bool yieldBeforeCopy() override;
    void chunkCopied(std::int64_t outputLength) override;
    bool continueAfterChunk() override;
    void chunkMissing(std::int64_t chunk, std::int64_t chunkCount,
                      const core::Error& error) override;
    void chunkDamaged(std::int64_t chunk, std::int64_t chunkCount,
                      const core::Error& error) override;
    bool repairProgress(const core::RepairProgress& progress) override;
    void chunksRebuilt(std::int64_t count) override;
    void writeFailed(const core::Error& error) override;
    void verified(const core::Descriptor& descriptor) override;
    void verificationFailed(const core::Descriptor& descriptor) override;

private:
    void tell(const QString& text, const QString& title, bool critical);
    QString nothingReplaced() const;

    RunWindow& m_window;
    QString m_outputName;
    std::int64_t m_outputLength = 0;
    std::int64_t m_shownLength = 0;   // on the overall bar
    std::int64_t m_rebuiltChunks = 0; // from the recovery chunks
    LongRunNotice m_notice;
};

} // namespace quarvel::ui
