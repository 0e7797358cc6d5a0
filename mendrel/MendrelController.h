#pragma once

#include "core/SpliceRun.h"
#include "mendrel/MendrelView.h"

#include <string>
#include <vector>

namespace quarvel::mendrel {

// Mendrel's two procedures over core's splice engine:
// SpliceChunks (run once, when Timer1 fires) and CancelSplice (BtnCancel).
// It holds no toolkit; every word to the user goes through MendrelView.
class MendrelController : private core::SpliceHost
{
public:
    // folders are searched in order for the chunk set (the program gives
    // the current folder, then its own); the first whose descriptor
    // describes a set is rebuilt, others are passed over with a note.
    MendrelController(MendrelView& view, std::vector<std::string> folders);

    // Timer1_Timer: switches the timer off, then SpliceChunks. A second
    // firing (or a firing while the cancel question is open) never starts a
    // second rebuild.
    void timerFired();
    // Rebuilds, verifies, reports and ends the program; when the descriptor
    // is missing it reports that and returns, leaving the window waiting.
    void spliceChunks();
    // Asks; on Yes ends the program. During the rebuild the run stops at
    // the yield in which the question was answered, the run removes its
    // unfinished file and the program ends. A file of the original's name
    // is never touched.
    void cancelSplice();

    bool ended() const { return m_state == State::Ended; }

private:
    enum class State
    {
        Waiting,    // before Timer1 fires
        Rebuilding, // inside runSplice
        Idle,       // no descriptor; only Cancel leads on
        Ended
    };

    void end();
    // Tells the window and the user that the run failed; text ends with the
    // folder it concerns.
    void reportFailure(const std::string& text);
    std::string inFolder(const std::string& text) const;
    // "Skipped:" and each descriptor passed over, or empty.
    std::string skippedNote() const;

    // core::SpliceHost
    void descriptorMissing() override;
    void descriptorRefused(const core::Error& error) override;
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

    MendrelView& m_view;
    std::vector<std::string> m_folders;
    std::string m_directory;            // the folder being rebuilt
    std::vector<std::string> m_skipped; // descriptors passed over, with why
    std::string m_outputName;
    std::int64_t m_outputLength = 0;
    std::int64_t m_rebuiltChunks = 0; // from the recovery chunks
    State m_state = State::Waiting;
    bool m_started = false;         // SpliceChunks has begun once
    bool m_asking = false;          // the cancel question is open
    bool m_startDeferred = false;   // Timer1 fired while the question was open
    bool m_cancelConfirmed = false; // Yes to the cancel question during the rebuild
};

} // namespace quarvel::mendrel
