#pragma once

#include "core/SliceRun.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace quarvel::test {

// A slice host that answers from a script and records what the run did, as
// one line per call ("purge?", "started", "chunk 2", "yield 1", ...).
class ScriptedSliceHost : public core::SliceHost
{
public:
    bool purgeAnswer = true;
    // Runs inside the purge question, before the answer.
    std::function<void()> onPurgeQuestion;
    // Answers to the cancel question, in order; an empty list answers No.
    std::deque<bool> cancelAnswers;
    // Runs inside yield number n (from 1); may set cancelPending.
    std::function<void(int n)> onYield;
    // Answers a full disk; unset means "do not retry".
    std::function<bool(const core::Error&)> onDiskFull;
    bool cancelPending = false;
    // The chunk whose chunkWritten hook fails (0: none), and whether the
    // setWritten hook fails.
    std::int64_t failDeliveryOfChunk = 0;
    bool failDeliveryOfSet = false;

    std::vector<std::string> events;
    std::size_t purgeCount = 0;         // as the purge question gave it
    std::vector<std::string> discarded; // paths handed to discard, in order
    std::vector<core::SliceProgress> progress;
    std::vector<std::pair<core::SliceFailure, core::Error>> failures;

    bool confirmPurge(const std::string& workDir, std::size_t fileCount) override;
    core::Status discard(const std::string& path) override;
    void requestStarted(const core::SlicePlan& plan) override;
    void showProgress(const core::SliceProgress& shown) override;
    void yield() override;
    bool takeCancelRequest() override;
    bool confirmCancel() override;
    bool retryAfterDiskFull(const core::Error& error) override;
    void reportFailure(core::SliceFailure failure, const core::Error& error) override;
    core::Status chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                              std::int64_t chunkCount) override;
    core::Status setWritten(const core::SlicePlan& plan) override;
    void finished(const core::SlicePlan& plan) override;

    bool saw(const std::string& event) const;

private:
    int m_yields = 0;
};

} // namespace quarvel::test
