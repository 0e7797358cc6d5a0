/*
 * Polls a dispatched FTP upload until its last command has ended, then finishes it, and ends the
 * program if that was asked for meanwhile. The upload is first known through the plain pointer
 * m_dispatching and then owned by m_upload, and a cancel reaches it in either phase.
 */
#include "ui/upload/UploadWatcher.h"

#include "ui/desktop/UiServices.h"
#include "ui/upload/FtpUpload.h"

#include <QTimer>

namespace quarvel::ui {

UploadWatcher::UploadWatcher(QTimer& timer, UiServices& services)
    : m_timer(timer), m_services(services)
{
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &UploadWatcher::TimerUpload_Timer);
}

UploadWatcher::~UploadWatcher() = default;

void UploadWatcher::watch(std::unique_ptr<FtpUpload> upload)
{
    m_dispatching = nullptr;
    if (!upload) {
        if (m_endProgram)
            m_services.endProgramNow();
        return;
    }
    m_upload = std::move(upload);
    m_timer.start();
    if (m_upload->cancelled())
        QTimer::singleShot(0, this, &UploadWatcher::TimerUpload_Timer);
}

void UploadWatcher::cancelThenEndProgram()
{
    m_endProgram = true;
    if (FtpUpload* upload = m_upload ? m_upload.get() : m_dispatching)
        upload->cancel(true);
}

void UploadWatcher::TimerUpload_Timer()
{
    // A tick while one of the end's message boxes waits does nothing.
    if (m_finishing || !m_upload)
        return;
    // Other handlers may run during this call, so m_upload is tested again before it is used.
    m_services.yieldToEventLoop();
    if (!m_upload || m_upload->executing())
        return;
    m_finishing = true;
    // A false result keeps both upload and timer, so the next tick tries again.
    if (m_upload->finish()) {
        m_timer.stop();
        m_upload.reset();
        if (m_endProgram)
            m_services.endProgramNow();
    }
    m_finishing = false;
}

} // namespace quarvel::ui
