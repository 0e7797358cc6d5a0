/*
 * Keeps a queue of opened chunks filled on a worker thread, from which take hands them out in
 * number order. Both sides share m_mutex, and two waiting flags let each skip a wake-up nobody
 * needs. Where no worker could start, take opens each chunk itself. Call take at most once per
 * chunk: with a worker, nothing would end the wait past the last one.
 */
#include "core/ChunksOpenedAhead.h"

#include "core/WorkerThread.h"

namespace quarvel::core {

namespace {

// Few enough that a chunk is opened shortly before it is read; the thread
// wakes again once half are taken, not once per chunk.
constexpr std::size_t kOpenAhead = 16;

} // namespace

ChunksOpenedAhead::ChunksOpenedAhead(std::int64_t first, std::int64_t last, Opener open)
    : m_open(std::move(open)), m_next(first), m_last(last)
{
    (void)startWorker(m_thread, Worker::ChunkOpener, [this] { run(); });
}

ChunksOpenedAhead::~ChunksOpenedAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_toThread.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

Result<OpenedChunk> ChunksOpenedAhead::take()
{
    // Without a thread of its own, each chunk is opened when its turn comes.
    if (!m_thread.joinable())
        return m_open(m_next++);
    std::unique_lock lock(m_mutex);
    if (m_ready.empty()) {
        if (m_threadWaits)
            m_toThread.notify_one();
        m_callerWaits = true;
        m_toCaller.wait(lock, [this] { return !m_ready.empty() || m_failure; });
        m_callerWaits = false;
        // The thread's error is held back until the queue is empty, so chunks opened before it are
        // still delivered.
        if (m_ready.empty())
            return *m_failure;
    }
    OpenedChunk opened = std::move(m_ready.front());
    m_ready.pop_front();
    if (m_threadWaits && m_ready.size() <= kOpenAhead / 2)
        m_toThread.notify_one();
    return opened;
}

void ChunksOpenedAhead::run()
{
    Status worked = runCaught(Worker::ChunkOpener, [this] { openAhead(); });
    if (worked)
        return;
    const std::lock_guard lock(m_mutex);
    m_failure = worked.error();
    m_toCaller.notify_one();
}

void ChunksOpenedAhead::openAhead()
{
    std::unique_lock lock(m_mutex);
    while (m_next <= m_last) {
        m_threadWaits = true;
        // With 16 allowed, the thread sleeps until 8 or fewer are left, then opens up to 16 again.
        m_toThread.wait(lock, [this] { return m_stop || m_ready.size() <= kOpenAhead / 2; });
        m_threadWaits = false;
        while (!m_stop && m_next <= m_last && m_ready.size() < kOpenAhead) {
            const std::int64_t chunk = m_next++;
            // Opening may be slow, so take can use the queue meanwhile; with a single opener the
            // chunks still line up in order.
            lock.unlock();
            OpenedChunk opened = m_open(chunk);
            lock.lock();
            m_ready.push_back(std::move(opened));
            if (m_callerWaits)
                m_toCaller.notify_one();
        }
        if (m_stop)
            return;
    }
}

} // namespace quarvel::core
