#include "core/WorkerThread.h"
#include "core/ChunkReader.h"
#include "core/ChunkSet.h"
#include "core/SetCheck.h"
#include "core/SetRepair.h"
#include "core/SliceRun.h"
#include "core/SpliceRun.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/ScriptedSliceHost.h"
#include "tests/support/ScriptedSpliceHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>

using namespace quarvel::core;
using quarvel::test::namesIn;
using quarvel::test::readWholeFile;
using quarvel::test::ScriptedSliceHost;
using quarvel::test::ScriptedSpliceHost;
using quarvel::test::TempDir;

namespace {

// Chunks of 1 MiB, large enough for the set check's second reader, and one
// recovery chunk.
constexpr quarvel::test::RecoveryShape kShape{3 * (1 << 20) + 1000, 1 << 20, 25};
constexpr std::int64_t kLostChunk = 2;

// One worker fails: out of memory on its thread, or the system has no
// thread for it.
class FailingWorker final : public WorkerFaults
{
public:
    FailingWorker(Worker worker, WorkerMoment moment) : m_worker(worker), m_moment(moment) {}

    void at(Worker worker, WorkerMoment moment) override
    {
        if (worker != m_worker || moment != m_moment)
            return;
        ++hits;
        if (moment == WorkerMoment::Starting)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        throw std::bad_alloc();
    }

    std::atomic<int> hits = 0;

private:
    Worker m_worker;
    WorkerMoment m_moment;
};

// How a run under the fault ended: its result proven, or the failure it
// reported, with nothing said finished and nothing of the run left behind.
struct RunEnd
{
    bool completed = false;
    std::string failure;
};

bool hasHiddenNames(const std::string& dir)
{
    const auto names = namesIn(dir);
    return std::ranges::any_of(names,
                               [](const std::string& name) { return name.starts_with('.'); });
}

// Recovery chunks held in memory, or written beside the copy.
RunEnd slice(WorkerFaults& faults, std::int64_t heldRecoveryMemory)
{
    TempDir dir;
    quarvel::test::writePatternFile(dir.file("Film.mkv"), kShape.length);
    auto plan = std::get<SlicePlan>(
        makeSlicePlan(dir.file("Film.mkv"), dir.file("work"), kShape.sliceSize));
    plan.recovery =
        layOutRecovery(plan.chunkCount, {RecoveryRequest::Kind::Percent, kShape.percent}).value();
    ScriptedSliceHost host;
    const SliceOutcome outcome = [&] {
        const ScopedWorkerFaults injected(faults);
        return runSlice(plan, host, "", KitChoice::Both, {}, heldRecoveryMemory);
    }();
    EXPECT_FALSE(hasHiddenNames(plan.workDir));
    if (outcome == SliceOutcome::Finished) {
        EXPECT_TRUE(host.saw("finished"));
        const auto checked = checkSet(plan.workDir, CheckDepth::Content);
        EXPECT_TRUE(checked && checked.value().problems.empty());
        return {true, {}};
    }
    EXPECT_EQ(outcome, SliceOutcome::Failed);
    EXPECT_FALSE(host.saw("finished"));
    EXPECT_EQ(host.failures.size(), 1u);
    return {false, host.failures.empty() ? "" : host.failures.back().second.describe()};
}

// A splice of a set that lost a chunk, which its recovery chunk rebuilds.
RunEnd splice(WorkerFaults& faults)
{
    TempDir dir;
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", kShape);
    quarvel::test::applyLoss(work, {"", kShape, {kLostChunk}, {}, {}, {}, 0});
    const std::vector<std::string> before = namesIn(work);
    ScriptedSpliceHost host;
    const SpliceResult result = [&] {
        const ScopedWorkerFaults injected(faults);
        return runSplice(work, host);
    }();
    const bool verified = std::ranges::find(host.events, "Film.mkv verified") != host.events.end();
    if (result.outcome == SpliceOutcome::Verified) {
        EXPECT_TRUE(verified);
        EXPECT_EQ(readWholeFile(work + "/Film.mkv"), readWholeFile(dir.file("Film.mkv")));
        return {true, {}};
    }
    EXPECT_FALSE(verified);
    EXPECT_EQ(namesIn(work), before) << "the run removes its temporary files";
    EXPECT_EQ(host.errors.size(), 1u);
    return {false, host.errors.empty() ? "" : host.errors.back().describe()};
}

// The same loss rebuilt as `quarvel repair` does, with the least memory:
// the code then reads window after window.
RunEnd repair(WorkerFaults& faults)
{
    TempDir dir;
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", kShape);
    quarvel::test::applyLoss(work, {"", kShape, {kLostChunk}, {}, {}, {}, 0});
    const std::vector<std::string> before = namesIn(work);
    const NameIndex names = NameIndex::of(work).value();
    const Descriptor descriptor = readSetDescriptor(work, names).value();
    const RepairAssessment assessment = assessRepair(work, names, descriptor, {kLostChunk});
    EXPECT_TRUE(assessment.repairable());
    const auto rebuilt = [&] {
        const ScopedWorkerFaults injected(faults);
        return rebuildLostChunks(work, names, descriptor, assessment, nullptr, 1);
    }();
    if (rebuilt) {
        for (const auto& [chunk, path] : rebuilt.value())
            std::filesystem::rename(path, work + "/" + chunkName(static_cast<int>(chunk)));
        const auto checked = checkSet(work, CheckDepth::Content);
        EXPECT_TRUE(checked && checked.value().problems.empty());
        return {true, {}};
    }
    EXPECT_EQ(namesIn(work), before) << "the rebuild removes its hidden files";
    return {false, rebuilt.error().describe()};
}

enum class Run
{
    Slice,       // recovery chunks held in memory
    SliceBeside, // recovery chunks written on their own thread
    Splice,
    Repair
};

struct WorkerCase
{
    const char* label;
    Run run;
    Worker worker;
    WorkerMoment moment;
    // Where the work goes on without the thread, on the thread that waits.
    bool completes;
};

class WorkerThatThrows : public testing::TestWithParam<WorkerCase>
{
};

// The run fails with the fault in its report, or, where the work can do
// without its thread, completes as if the thread had been there; the
// program goes on either way.
TEST_P(WorkerThatThrows, FailsItsRunCleanlyOrIsDoneWithout)
{
    const WorkerCase& c = GetParam();
    FailingWorker faults(c.worker, c.moment);
    RunEnd end;
    switch (c.run) {
    case Run::Slice:
        end = slice(faults, kHeldRecoveryMemory);
        break;
    case Run::SliceBeside:
        end = slice(faults, 0);
        break;
    case Run::Splice:
        end = splice(faults);
        break;
    case Run::Repair:
        end = repair(faults);
        break;
    }
    EXPECT_GT(faults.hits, 0) << "the worker never ran";
    EXPECT_EQ(end.completed, c.completes) << end.failure;
    if (!c.completes) {
        const char* said =
            c.moment == WorkerMoment::Starting ? "no thread could be started" : "out of memory";
        EXPECT_NE(end.failure.find(said), std::string::npos) << end.failure;
    }
}

constexpr auto kStarting = WorkerMoment::Starting;
constexpr auto kWorking = WorkerMoment::Working;

const WorkerCase kCases[] = {
    {"SliceDigest", Run::Slice, Worker::Digest, kWorking, false},
    {"SliceDigestNotStarted", Run::Slice, Worker::Digest, kStarting, false},
    {"SlicePopulating", Run::Slice, Worker::HeldRecoveryPopulating, kWorking, false},
    {"SlicePopulatingNotStarted", Run::Slice, Worker::HeldRecoveryPopulating, kStarting, true},
    {"SliceSyncAhead", Run::Slice, Worker::SyncAhead, kWorking, false},
    {"SliceSyncAheadNotStarted", Run::Slice, Worker::SyncAhead, kStarting, true},
    {"SliceRecovery", Run::SliceBeside, Worker::Recovery, kWorking, false},
    {"SliceRecoveryNotStarted", Run::SliceBeside, Worker::Recovery, kStarting, false},
    {"SpliceDigest", Run::Splice, Worker::Digest, kWorking, false},
    {"SpliceDigestNotStarted", Run::Splice, Worker::Digest, kStarting, false},
    {"SpliceChunkOpener", Run::Splice, Worker::ChunkOpener, kWorking, false},
    {"SpliceChunkOpenerNotStarted", Run::Splice, Worker::ChunkOpener, kStarting, true},
    {"SpliceWholeDigestReader", Run::Splice, Worker::WholeDigestReader, kWorking, false},
    {"SpliceWholeDigestReaderNotStarted", Run::Splice, Worker::WholeDigestReader, kStarting, true},
    {"SpliceSyncAhead", Run::Splice, Worker::SyncAhead, kWorking, false},
    {"SpliceSyncAheadNotStarted", Run::Splice, Worker::SyncAhead, kStarting, true},
    {"RepairReadAhead", Run::Repair, Worker::ReadAhead, kWorking, false},
    {"RepairReadAheadNotStarted", Run::Repair, Worker::ReadAhead, kStarting, true},
};

INSTANTIATE_TEST_SUITE_P(Workers, WorkerThatThrows, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WorkerCase>& c) {
                             return std::string(c.param.label);
                         });

} // namespace
