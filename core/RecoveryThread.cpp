/*
 * Runs a RecoveryOutput's steps on a worker thread that its owner can pause, resume, wait for or
 * stop. One mutex guards the flags and one condition variable announces their changes; the lock is
 * released during a step, so callers are not held up by the writing. The output must outlive this
 * object.
 */
#include "core/RecoveryThread.h"

#include "core/WorkerThread.h"

namespace quarvel::core {

RecoveryThread::RecoveryThread(RecoveryOutput& output)
{
    if (Status started = startWorker(m_thread, Worker::Recovery, [this, &output] { run(output); });
        !started) {
        m_result = started.error();
        m_ended = true;
    }
}

RecoveryThread::~RecoveryThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Wakes a paused run too, which would otherwise never see m_stop and leave the join below
    // waiting.
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool RecoveryThread::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_ended; });
}

void RecoveryThread::pause()
{
    std::unique_lock lock(m_mutex);
    m_paused = true;
    // run sets m_stepping under the same lock that it tests m_paused under, so no step can slip in
    // between.
    m_changed.wait(lock, [this] { return !m_stepping; });
}

void RecoveryThread::resume()
{
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_changed.notify_all();
}

// A paused run does not end, so resume must come before this.
Status RecoveryThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

void RecoveryThread::run(RecoveryOutput& output)
{
    Status result;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_paused || m_stop; });
        if (m_stop || output.finished() || !result)
            break;
        m_stepping = true;
        lock.unlock();
        result = runCaught(Worker::Recovery, [&output] { return output.step(); });
        m_recoveryDone = output.recoveryDone();
        lock.lock();
        m_stepping = false;
        m_changed.notify_all();
    }
    m_result = result;
    m_ended = true;
    m_changed.notify_all();
}

} // namespace quarvel::core
