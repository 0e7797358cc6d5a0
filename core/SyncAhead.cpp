#include "core/SyncAhead.h"

#include "core/WorkerThread.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace quarvel::core {

struct SyncAhead::Shared
{
    explicit Shared(std::function<Status()> syncCall) : sync(std::move(syncCall)) {}

    void run()
    {
        Status worked = runCaught(Worker::SyncAhead, [this] { syncWhenWanted(); });
        if (worked)
            return;
        const std::lock_guard lock(mutex);
        failure = worked.error();
    }

    // After a failure no sync follows: the run fails at its end anyway, and
    // the disk has no reason to be asked again meanwhile.
    void syncWhenWanted()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || wanted; });
            if (stop)
                return;
            wanted = false;
            lock.unlock();
            Status synced = sync();
            lock.lock();
            if (!synced) {
                failure = synced.error();
                return;
            }
        }
    }

    std::function<Status()> sync;
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false;
    bool stop = false;
    std::optional<Error> failure;
};

SyncAhead::SyncAhead(std::function<Status()> sync)
    : m_shared(std::make_shared<Shared>(std::move(sync)))
{
    // Without a thread nothing is synced ahead: the run's own sync at its
    // end then puts all of it on the disk.
    (void)startWorker(m_thread, Worker::SyncAhead, [shared = m_shared] { shared->run(); });
}

SyncAhead::~SyncAhead()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->changed.notify_one();
    m_thread.detach();
}

void SyncAhead::wrote(std::int64_t bytes)
{
    m_written += bytes;
    if (m_written - m_writtenAtLastSync < kSyncAheadBytes)
        return;
    m_writtenAtLastSync = m_written;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->wanted = true;
    }
    m_shared->changed.notify_one();
}

Status SyncAhead::finish()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    if (m_shared->failure)
        return *m_shared->failure;
    return {};
}

} // namespace quarvel::core
