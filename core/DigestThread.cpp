#include "core/DigestThread.h"

#include "core/WorkerThread.h"

#include <algorithm>

namespace quarvel::core {

DigestThread::DigestThread(ChunkBytesSink* sink, std::size_t blocks)
    : m_sink(sink), m_blockCount(std::max<std::size_t>(blocks, 1)),
      m_blocks(m_blockCount * kCopyBlock)
{
    for (std::size_t b = 0; b < m_blockCount; ++b)
        m_freeBlocks.push_back(b);
    if (Status started = startWorker(m_thread, Worker::Digest, [this] { run(); }); !started)
        m_failure = started.error();
}

DigestThread::~DigestThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_toThread.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

// A sleeping thread is woken once half the blocks wait for it, so that it
// hashes them in one go instead of waking for each small chunk; a caller
// that needs the thread wakes it at once (waitForThread).
void DigestThread::post(const Item& item)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_failure)
            return;
        m_queue.push_back(item);
        wake = m_threadWaits && m_freeBlocks.size() <= m_blockCount / 2;
    }
    if (wake)
        m_toThread.notify_one();
}

void DigestThread::waitForThread(std::unique_lock<std::mutex>& lock,
                                 const std::function<bool()>& done)
{
    // Waking the thread for what it already did would cost a switch per chunk.
    if (done())
        return;
    if (m_threadWaits && !m_queue.empty())
        m_toThread.notify_one();
    m_callerWaits = true;
    m_toCaller.wait(lock, done);
    m_callerWaits = false;
}

void DigestThread::beginChunk(std::int64_t chunk)
{
    post({Item::Kind::Begin, 0, 0, chunk});
}

void DigestThread::endChunk()
{
    post({Item::Kind::End, 0, 0, 0});
}

std::span<std::byte> DigestThread::take(std::size_t wanted)
{
    if (!m_lending) {
        std::unique_lock lock(m_mutex);
        if (m_freeBlocks.empty())
            waitForThread(lock, [this] { return !m_freeBlocks.empty() || m_failure; });
        // A thread that failed reads no block: any serves the copy.
        m_lent = m_freeBlocks.empty() ? 0 : m_freeBlocks.back();
        if (!m_freeBlocks.empty())
            m_freeBlocks.pop_back();
        m_lending = true;
    }
    return block(m_lent).first(std::clamp<std::size_t>(wanted, 1, kCopyBlock));
}

void DigestThread::reached(std::span<const std::byte> bytes)
{
    if (bytes.empty())
        return; // the block stays lent, for the retry
    m_lending = false;
    post({Item::Kind::Bytes, m_lent, bytes.size(), 0});
}

Status DigestThread::readFrom(BinaryFile& file)
{
    for (;;) {
        const std::span<std::byte> block = take(kCopyBlock);
        auto got = file.read(block);
        if (!got)
            return got.error();
        if (got.value() == 0)
            return {};
        reached(block.first(got.value()));
    }
}

void DigestThread::waitUntilIdle(std::unique_lock<std::mutex>& lock)
{
    waitForThread(lock, [this] { return (m_queue.empty() && !m_busy) || m_failure; });
}

Result<Digest128> DigestThread::chunkDigest(std::int64_t chunk)
{
    std::unique_lock lock(m_mutex);
    const auto ended = [&] {
        return std::find_if(m_done.rbegin(), m_done.rend(),
                            [chunk](const ChunkDigest& done) { return done.chunk == chunk; });
    };
    waitForThread(lock, [&] { return ended() != m_done.rend() || m_failure; });
    if (m_failure)
        return *m_failure;
    return ended()->digest;
}

std::int64_t DigestThread::endedChunkCount()
{
    const std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(m_done.size());
}

Result<std::vector<ChunkDigest>> DigestThread::chunkDigests()
{
    std::unique_lock lock(m_mutex);
    waitUntilIdle(lock);
    if (m_failure)
        return *m_failure;
    return m_done;
}

Result<Digest128> DigestThread::wholeDigest()
{
    std::unique_lock lock(m_mutex);
    waitUntilIdle(lock);
    if (m_failure)
        return *m_failure;
    return m_whole.digest();
}

Status DigestThread::status()
{
    const std::lock_guard lock(m_mutex);
    if (m_failure)
        return *m_failure;
    return {};
}

std::span<std::byte> DigestThread::block(std::size_t index) const
{
    return m_blocks.bytes().subspan(index * kCopyBlock, kCopyBlock);
}

void DigestThread::run()
{
    Status worked = runCaught(Worker::Digest, [this] { work(); });
    if (worked)
        return;
    const std::lock_guard lock(m_mutex);
    m_failure = worked.error();
    m_toCaller.notify_one();
}

// Takes everything queued at once and hands the blocks back at once, so
// that the two threads meet at the lock once per batch, not per block;
// without a sink, a caller already waiting for a block gets each one as
// soon as it is hashed. A sink gets the whole batch, and its blocks come
// back once it is done with them.
void DigestThread::work()
{
    // The blocks are mapped here while the copy fills the first of them,
    // not one page fault at a time in the copy's reads.
    m_blocks.populate();
    std::deque<Item> batch;
    std::vector<ChunkDigest> ended;
    std::vector<std::size_t> freed;
    const auto handBack = [&] {
        m_freeBlocks.insert(m_freeBlocks.end(), freed.begin(), freed.end());
        m_done.insert(m_done.end(), ended.begin(), ended.end());
        freed.clear();
        ended.clear();
        if (m_callerWaits)
            m_toCaller.notify_one();
    };
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_threadWaits = true;
        m_toThread.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        m_threadWaits = false;
        if (m_stop)
            return;
        batch.swap(m_queue);
        m_busy = true;
        lock.unlock();
        for (const Item& item : batch) {
            process(item);
            if (item.kind == Item::Kind::End)
                ended.push_back({m_chunkNumber, m_chunk.digest()});
            if (item.kind == Item::Kind::Bytes)
                freed.push_back(item.block);
            if (item.kind == Item::Kind::Bytes && m_callerWaits && m_sink == nullptr) {
                const std::lock_guard early(m_mutex);
                handBack();
            }
        }
        if (m_sink != nullptr && !m_pieces.empty())
            m_sink->add(m_pieces);
        m_pieces.clear();
        lock.lock();
        m_busy = false;
        handBack();
        batch.clear();
    }
}

void DigestThread::process(const Item& item)
{
    switch (item.kind) {
    case Item::Kind::Begin:
        m_chunkNumber = item.chunk;
        m_chunkOffset = 0;
        m_chunk.reset();
        return;
    case Item::Kind::End:
        return;
    case Item::Kind::Bytes:
        break;
    }
    const std::span<const std::byte> bytes = block(item.block).first(item.length);
    m_chunk.update(bytes);
    m_whole.update(bytes);
    if (m_sink != nullptr)
        m_pieces.push_back({m_chunkNumber, m_chunkOffset, bytes});
    m_chunkOffset += static_cast<std::int64_t>(bytes.size());
}

} // namespace quarvel::core
