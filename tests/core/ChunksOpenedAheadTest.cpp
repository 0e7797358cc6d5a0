#include "core/ChunksOpenedAhead.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace quarvel::core;

namespace {

// Stands in for the opening of a chunk file: records who opened what.
class RecordingOpener
{
public:
    OpenedChunk operator()(std::int64_t chunk)
    {
        const std::lock_guard lock(m_mutex);
        opened.push_back(chunk);
        threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
        OpenedChunk result;
        result.path = std::to_string(chunk);
        return result;
    }
    // A hang here is caught by the test's own time limit.
    void awaitOpened(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return opened.size() >= count; });
    }
    std::size_t openedNow()
    {
        const std::lock_guard lock(m_mutex);
        return opened.size();
    }

    std::vector<std::int64_t> opened;
    std::vector<std::thread::id> threads;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

TEST(ChunksOpenedAheadTest, HandsOverEveryChunkInOrderOpenedOnAThreadOfItsOwn)
{
    RecordingOpener opener;
    {
        ChunksOpenedAhead ahead(5, 304, [&](std::int64_t chunk) { return opener(chunk); });
        for (std::int64_t chunk = 5; chunk <= 304; ++chunk)
            EXPECT_EQ(ahead.take().value().path, std::to_string(chunk));
    }
    ASSERT_EQ(opener.opened.size(), 300u);
    for (const std::thread::id thread : opener.threads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

// A run that stops early leaves the rest of a large set unopened.
TEST(ChunksOpenedAheadTest, OpensOnlyAFewChunksBeyondThoseTakenAndStopsWhenDropped)
{
    RecordingOpener opener;
    {
        ChunksOpenedAhead ahead(1, 30000, [&](std::int64_t chunk) { return opener(chunk); });
        for (int taken = 0; taken < 3; ++taken)
            (void)ahead.take();
        opener.awaitOpened(16);
    }
    EXPECT_LE(opener.openedNow(), 3u + 16u);
}

} // namespace
