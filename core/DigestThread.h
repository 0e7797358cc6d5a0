#pragma once

#include "core/ContentDigest.h"
#include "core/Error.h"
#include "core/FileOps.h"
#include "core/ZeroedMemory.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

// The digests of a chunk set's bytes, each chunk's and the whole file's,
// taken on a second thread while the caller reads and writes: the copy
// lends the thread's blocks (CopyBlocks), so that no byte is copied twice
// and hashing costs no time of the copy's own.
namespace quarvel::core {

// Bytes of chunk, from offset on within it.
struct ChunkPiece
{
    std::int64_t chunk = 0;
    std::int64_t offset = 0;
    std::span<const std::byte> bytes;
};

// Whatever else is made of a set's bytes on the digest thread (the recovery
// chunks' code): each batch of pieces the thread takes at once, in the
// order the bytes came, so that the sink may work on several chunks together.
class ChunkBytesSink
{
public:
    virtual ~ChunkBytesSink() = default;
    virtual void add(std::span<const ChunkPiece> pieces) = 0;
};

// Blocks lent to the copy: enough that it rarely waits for the thread, few
// enough that they stay in the processors' shared cache.
inline constexpr std::size_t kDigestBlocks = 16;

struct ChunkDigest
{
    std::int64_t chunk = 0;
    Digest128 digest{};
};

class DigestThread final : public CopyBlocks
{
public:
    explicit DigestThread(ChunkBytesSink* sink = nullptr, std::size_t blocks = kDigestBlocks);
    // Stops the thread; what it has not taken yet is dropped.
    ~DigestThread() override;
    DigestThread(const DigestThread&) = delete;
    DigestThread& operator=(const DigestThread&) = delete;

    // The bytes that reach the thread from now on are chunk's, from its
    // first byte on, until endChunk.
    void beginChunk(std::int64_t chunk);
    void endChunk();
    std::span<std::byte> take(std::size_t wanted) override;
    void reached(std::span<const std::byte> bytes) override;
    // Reads file from its position to its end through the thread; a read
    // failure is the file's.
    Status readFrom(BinaryFile& file);

    // The digest of chunk, once ended, waiting for the thread to take it.
    // Each of these gives the thread's failure instead once it has one
    // (it could not start, or threw): it then takes nothing more, and the
    // copy may go on to its end without it.
    Result<Digest128> chunkDigest(std::int64_t chunk);
    // How many ended chunks the thread has taken so far, without waiting:
    // for chunks ended in order from 1, the last of them whose digest is ready.
    std::int64_t endedChunkCount();
    // Waits until the thread has taken all it was given: every ended
    // chunk's digest in the order ended, and the whole digest of them all.
    Result<std::vector<ChunkDigest>> chunkDigests();
    Result<Digest128> wholeDigest();
    // The thread's failure so far, without waiting.
    Status status();

private:
    struct Item
    {
        enum class Kind
        {
            Bytes,
            Begin,
            End
        } kind = Kind::Bytes;
        std::size_t block = 0;
        std::size_t length = 0;
        std::int64_t chunk = 0;
    };
    void post(const Item& item);
    void waitForThread(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done);
    void waitUntilIdle(std::unique_lock<std::mutex>& lock);
    void run();
    void work();
    std::span<std::byte> block(std::size_t index) const;
    void process(const Item& item);

    ChunkBytesSink* m_sink;
    std::size_t m_blockCount;
    ZeroedMemory m_blocks;

    std::mutex m_mutex;
    std::condition_variable m_toThread;
    std::condition_variable m_toCaller;
    std::deque<Item> m_queue;
    std::vector<std::size_t> m_freeBlocks;
    bool m_threadWaits = false;
    std::atomic<bool> m_callerWaits = false; // also read by the thread without the lock
    bool m_busy = false;
    bool m_stop = false;
    std::optional<Error> m_failure;
    std::vector<ChunkDigest> m_done;

    // The caller's alone.
    std::size_t m_lent = 0;
    bool m_lending = false;

    // The thread's alone while it runs.
    ContentDigest m_whole;
    ContentDigest m_chunk;
    std::int64_t m_chunkNumber = 0;
    std::int64_t m_chunkOffset = 0;
    std::vector<ChunkPiece> m_pieces; // the batch's, for the sink

    std::thread m_thread;
};

} // namespace quarvel::core
