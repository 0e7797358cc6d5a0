#pragma once

#include "core/ChunkReader.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Opens a run's next chunks on a thread of its own while the run copies
// the chunk before them: with thousands of small chunks, finding and
// opening a file costs as much as copying it, and the two processors then
// share that work. A chunk is opened only a few chunks ahead of its copy.
namespace quarvel::core {

class ChunksOpenedAhead
{
public:
    using Opener = std::function<OpenedChunk(std::int64_t chunk)>;

    // Opens first .. last in order with open, which must be safe to call
    // from another thread; where no thread can start, take opens each.
    ChunksOpenedAhead(std::int64_t first, std::int64_t last, Opener open);
    // Stops after the open under way; chunks opened and not taken are closed.
    ~ChunksOpenedAhead();
    ChunksOpenedAhead(const ChunksOpenedAhead&) = delete;
    ChunksOpenedAhead& operator=(const ChunksOpenedAhead&) = delete;

    // The next chunk in order, waiting for its open; once the chunks
    // opened are taken, what the thread threw.
    Result<OpenedChunk> take();

private:
    void run();
    void openAhead();

    Opener m_open;
    std::int64_t m_next;
    std::int64_t m_last;
    std::mutex m_mutex;
    std::condition_variable m_toThread;
    std::condition_variable m_toCaller;
    std::deque<OpenedChunk> m_ready;
    bool m_threadWaits = false;
    bool m_callerWaits = false;
    bool m_stop = false;
    std::optional<Error> m_failure;
    std::thread m_thread;
};

} // namespace quarvel::core
