/*
 * Stands in for the user and the surroundings of a slice run. The run calls the overrides; most
 * add a line to events, and the questions take their answers from public members that the test
 * fills in beforehand. Afterwards the test reads the recorded events, failures, progress and
 * paths.
 */
#include "tests/support/ScriptedSliceHost.h"

#include <algorithm>
#include <utility>

namespace quarvel::test {

bool ScriptedSliceHost::confirmPurge(const std::string& /*workDir*/, std::size_t fileCount)
{
    events.push_back("purge?");
    purgeCount = fileCount;
    if (onPurgeQuestion)
        onPurgeQuestion();
    return purgeAnswer;
}

core::Status ScriptedSliceHost::discard(const std::string& path)
{
    discarded.push_back(path);
    // The base class still does the discarding; this override just notes the path first and adds
    // no event.
    return SliceHost::discard(path);
}

void ScriptedSliceHost::requestStarted(const core::SlicePlan& /*plan*/)
{
    events.push_back("started");
}

void ScriptedSliceHost::showProgress(const core::SliceProgress& shown)
{
    progress.push_back(shown);
}

void ScriptedSliceHost::yield()
{
    // Counts from 1, and the event is recorded before the hook runs. The hook may set
    // cancelPending, which takeCancelRequest then hands over.
    events.push_back("yield " + std::to_string(++m_yields));
    if (onYield)
        onYield(m_yields);
}

bool ScriptedSliceHost::takeCancelRequest()
{
    // Reading clears the flag, so one request is reported once and not again at the next call.
    return std::exchange(cancelPending, false);
}

bool ScriptedSliceHost::confirmCancel()
{
    events.push_back("cancel?");
    if (cancelAnswers.empty())
        return false;
    // Each question uses up one answer. With {false, true} the first cancel is declined, the
    // second confirmed and a third declined again.
    const bool answer = cancelAnswers.front();
    cancelAnswers.pop_front();
    return answer;
}

bool ScriptedSliceHost::retryAfterDiskFull(const core::Error& error)
{
    events.push_back("disk full " + error.path);
    return onDiskFull && onDiskFull(error);
}

void ScriptedSliceHost::reportFailure(core::SliceFailure failure, const core::Error& error)
{
    events.push_back("failure " + error.describe());
    failures.emplace_back(failure, error);
}

core::Status ScriptedSliceHost::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                             std::int64_t chunkCount)
{
    events.push_back("chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount));
    // The event is already recorded, so a chunk whose delivery fails still shows up in events.
    if (chunk == failDeliveryOfChunk)
        return core::Error{core::ErrorKind::Other, chunkPath, "not delivered"};
    return {};
}

core::Status ScriptedSliceHost::setWritten(const core::SlicePlan& plan)
{
    events.push_back("set written");
    if (failDeliveryOfSet)
        return core::Error{core::ErrorKind::Other, plan.workDir, "not delivered"};
    return {};
}

void ScriptedSliceHost::finished(const core::SlicePlan& /*plan*/)
{
    events.push_back("finished");
}

bool ScriptedSliceHost::saw(const std::string& event) const
{
    // Compares whole lines: "chunk 2" does not match the recorded "chunk 2 of 4".
    return std::find(events.begin(), events.end(), event) != events.end();
}

} // namespace quarvel::test
