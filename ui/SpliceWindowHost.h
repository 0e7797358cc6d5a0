#pragma once

#include "SpliceRun.h"

#include <QString>

namespace quarvel::ui {

class Form1;

// The main window as the host of a splice run. Nothing is locked: Cancel is
// polled after each chunk, and a confirmed cancel ends the program.
class SpliceWindowHost : public core::SpliceHost
{
public:
    explicit SpliceWindowHost(Form1& form) : m_form(form) {}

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
    void writeFailed(const core::Error& error) override;
    void verified(const core::Descriptor& descriptor) override;
    void verificationFailed(const core::Descriptor& descriptor) override;

private:
    void tell(const QString& text, const QString& title, bool critical);

    Form1& m_form;
    QString m_outputName;
};

} // namespace quarvel::ui
