#include "core/SyncAhead.h"

#include <utility>

namespace quarvel::core {

SyncAhead::SyncAhead(std::function<Status()> sync) : m_sync(std::move(sync))
{
    m_thread = std::thread([this] { run(); });
}

SyncAhead::~SyncAhead()
{
    (void)finish();
}

void SyncAhead::wrote(std::int64_t bytes)
{
    m_written += bytes;
    if (m_written - m_writtenAtLastSync < kSyncAheadBytes)
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (m_syncing || m_wanted)
            return;
        m_wanted = true;
    }
    m_writtenAtLastSync = m_written;
    m_changed.notify_one();
}

Status SyncAhead::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    if (m_failure)
        return *m_failure;
    return {};
}

// After a failure the thread syncs no more: the run fails at its end anyway,
// and the disk has no reason to be asked again meanwhile.
void SyncAhead::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_wanted; });
        if (m_stop)
            return;
        m_wanted = false;
        m_syncing = true;
        lock.unlock();
        Status synced = m_sync();
        lock.lock();
        m_syncing = false;
        if (!synced) {
            m_failure = synced.error();
            return;
        }
    }
}

} // namespace quarvel::core
