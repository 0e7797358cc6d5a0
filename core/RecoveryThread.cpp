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

Status RecoveryThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

void RecoveryThread::run(RecoveryOutput& output)
{
    while (!m_stop && !output.finished()) {
        m_result = output.step();
        if (!m_result)
            return;
    }
}

} // namespace quarvel::core
