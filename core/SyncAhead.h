#pragma once

#include "core/Error.h"
#include "core/FileOps.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>

// Puts what a run writes on the disk while the run goes on writing. Disks
// with a cache of their own take a write at once and pay for it at the
// flush: one sync at the end would wait for all of it after the copy,
// where syncs beside the copy let the disk work while the next bytes are
// read. The run still syncs once at the end; little is then left.
namespace quarvel::core {

// How much is written before a sync is asked for: little, so that the disk
// starts early even for a file of tens of megabytes (an 80 MB rebuild waited
// 15 % longer at 64 MiB). Syncs asked for during another follow it as one,
// so a slow disk gets fewer, larger ones and their fixed cost (a journal
// commit, a flush of the disk's cache) stays small beside the data.
inline constexpr std::int64_t kSyncAheadBytes = 16 << 20;

class SyncAhead
{
public:
    // sync is called on a thread of its own, while the caller writes; it
    // must hold on to what it syncs, as it may outlive this object.
    explicit SyncAhead(std::function<Status()> sync);
    // Does not wait for a sync under way: on a slow medium that can take
    // minutes, and a cancelled or failed run must end at once. The sync
    // ends on its own thread.
    ~SyncAhead();
    SyncAhead(const SyncAhead&) = delete;
    SyncAhead& operator=(const SyncAhead&) = delete;

    // bytes more were written; asks for a sync once kSyncAheadBytes were
    // written since the last was asked for. One asked for while another is
    // under way follows it: never two at once.
    void wrote(std::int64_t bytes);
    // Waits for the sync under way and stops: the first failure of any
    // sync, or what the thread threw.
    Status finish();

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared; // with the thread
    std::int64_t m_written = 0;
    std::int64_t m_writtenAtLastSync = 0;
    std::thread m_thread;
};

// Another lender's blocks, telling a SyncAhead what reached the target: a
// chunk of gigabytes is synced as it grows, not once it is whole.
class SyncAheadBlocks final : public CopyBlocks
{
public:
    SyncAheadBlocks(CopyBlocks& blocks, SyncAhead& syncAhead)
        : m_blocks(blocks), m_syncAhead(syncAhead)
    {}
    std::span<std::byte> take(std::size_t wanted) override { return m_blocks.take(wanted); }
    void reached(std::span<const std::byte> bytes) override
    {
        m_blocks.reached(bytes);
        m_syncAhead.wrote(static_cast<std::int64_t>(bytes.size()));
    }

private:
    CopyBlocks& m_blocks;
    SyncAhead& m_syncAhead;
};

} // namespace quarvel::core
