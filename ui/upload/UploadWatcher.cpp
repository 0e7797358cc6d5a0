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
    m_upload = std::move(upload);
    m_timer.start();
}

void UploadWatcher::TimerUpload_Timer()
{
    // A tick while one of the end's message boxes waits does nothing.
    if (m_finishing || !m_upload)
        return;
    m_services.yieldToEventLoop();
    if (!m_upload || m_upload->executing())
        return;
    m_finishing = true;
    m_upload->finish();
    m_timer.stop();
    m_upload.reset();
    m_finishing = false;
}

} // namespace quarvel::ui
