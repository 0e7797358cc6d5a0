#include "core/SyncAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace quarvel::core;

namespace {

// A sync that the test holds at a gate, counting the syncs begun and ended
// and failing when told to.
class GatedSync
{
public:
    Status operator()()
    {
        std::unique_lock lock(m_mutex);
        ++begun;
        ++m_running;
        EXPECT_EQ(m_running, 1) << "two syncs ran at once";
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_running;
        ++ended;
        m_changed.notify_all();
        if (failWith)
            return *failWith;
        return {};
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Whether `count` syncs have begun (ended); waits at most ten seconds,
    // so that a sync that never comes fails the test instead of hanging it.
    bool awaitBegun(int count) { return await(begun, count); }
    bool awaitEnded(int count) { return await(ended, count); }
    int begunNow()
    {
        const std::lock_guard lock(m_mutex);
        return begun;
    }
    int endedNow()
    {
        const std::lock_guard lock(m_mutex);
        return ended;
    }

    int begun = 0;
    int ended = 0;
    std::optional<Error> failWith;

private:
    bool await(const int& counter, int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return counter >= count; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_running = 0;
    bool m_open = false;
};

} // namespace

TEST(SyncAheadTest, SyncsOnceEnoughWasWrittenOneAfterAnother)
{
    GatedSync sync;
    SyncAhead ahead([&] { return sync(); });
    ahead.wrote(kSyncAheadBytes - 1);
    EXPECT_EQ(sync.begunNow(), 0);
    ahead.wrote(1);
    ASSERT_TRUE(sync.awaitBegun(1));
    // Written while the first sync is under way: the second follows it.
    ahead.wrote(3 * kSyncAheadBytes);
    sync.open();
    ASSERT_TRUE(sync.awaitBegun(2));
    std::vector<std::byte> block(1 << 20);
    struct Lender final : CopyBlocks
    {
        std::span<std::byte> block;
        std::int64_t reachedBytes = 0;
        std::span<std::byte> take(std::size_t wanted) override
        {
            return block.first(std::min(wanted, block.size()));
        }
        void reached(std::span<const std::byte> bytes) override
        {
            reachedBytes += static_cast<std::int64_t>(bytes.size());
        }
    } lender;
    lender.block = block;
    SyncAheadBlocks blocks(lender, ahead);
    // The bytes a copy hands back count as written, and reach the lender.
    for (std::int64_t sent = 0; sent < kSyncAheadBytes; sent += 1 << 20)
        blocks.reached(blocks.take(1 << 20));
    EXPECT_EQ(lender.reachedBytes, kSyncAheadBytes);
    ASSERT_TRUE(sync.awaitBegun(3));
    EXPECT_TRUE(ahead.finish());
    EXPECT_EQ(sync.ended, sync.begun);
}

TEST(SyncAheadTest, FinishWaitsForTheSyncUnderWayAndReportsItsFailure)
{
    GatedSync sync;
    sync.failWith =
        Error{ErrorKind::Other, "/media/stick", "Input/output error", FailedSide::Write};
    SyncAhead ahead([&] { return sync(); });
    ahead.wrote(kSyncAheadBytes);
    ASSERT_TRUE(sync.awaitBegun(1));
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sync.open();
    });
    const Status finished = ahead.finish();
    opener.join();
    EXPECT_EQ(sync.ended, 1);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().path, "/media/stick");
    EXPECT_EQ(finished.error().side, FailedSide::Write);
}

TEST(SyncAheadTest, NoSyncFollowsAFailedOne)
{
    GatedSync sync;
    sync.failWith = Error::other("the disk went away");
    sync.open();
    SyncAhead ahead([&] { return sync(); });
    ahead.wrote(kSyncAheadBytes);
    ASSERT_TRUE(sync.awaitEnded(1));
    for (int i = 0; i < 4; ++i)
        ahead.wrote(kSyncAheadBytes);
    const Status finished = ahead.finish();
    EXPECT_FALSE(finished);
    EXPECT_EQ(sync.begun, 1);
}

// A cancelled run must not wait for a slow medium's sync; the sync ends on
// its own thread, with what it syncs kept alive till then.
TEST(SyncAheadTest, ARunThatEndsWithoutFinishingLeavesTheSyncUnderWayBehind)
{
    auto sync = std::make_shared<GatedSync>();
    {
        SyncAhead ahead([sync] { return (*sync)(); });
        ahead.wrote(kSyncAheadBytes);
        ASSERT_TRUE(sync->awaitBegun(1));
    }
    EXPECT_EQ(sync->endedNow(), 0);
    sync->open();
    EXPECT_TRUE(sync->awaitEnded(1));
}
