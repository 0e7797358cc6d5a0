#include "core/RecoveryThread.h"

namespace quarvel::core {

RecoveryThread::RecoveryThread(RecoveryOutput& output) : m_thread([this, &output] { run(output); })
{}

RecoveryThread::~RecoveryThread()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool RecoveryThread::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_endedChanged.wait_for(lock, timeout, [this] { return m_ended; });
}

Status RecoveryThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

void RecoveryThread::run(RecoveryOutput& output)
{
    Status result;
    while (!m_stop && !output.finished()) {
        result = output.step();
        m_recoveryDone = output.recoveryDone();
        if (!result)
            break;
    }
    const std::lock_guard lock(m_mutex);
    m_result = result;
    m_ended = true;
    m_endedChanged.notify_all();
}

} // namespace quarvel::core
