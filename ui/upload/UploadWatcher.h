#pragma once

#include <QObject>

#include <memory>

class QTimer;

namespace quarvel::ui {

class FtpUpload;
class UiServices;

// The upload watcher: every 2000 ms its timer looks whether the last
// command has ended and then finishes the upload, exactly once. The timer
// belongs to the options dialog (TimerUpload); the watcher only drives it.
class UploadWatcher : public QObject
{
public:
    UploadWatcher(QTimer& timer, UiServices& services);
    ~UploadWatcher() override;

    // Takes the dispatched upload and starts the timer.
    void watch(std::unique_ptr<FtpUpload> upload);
    bool watching() const { return m_upload != nullptr; }

    // The timer's tick.
    void TimerUpload_Timer();

private:
    QTimer& m_timer;
    UiServices& m_services;
    std::unique_ptr<FtpUpload> m_upload;
    bool m_finishing = false;
};

} // namespace quarvel::ui
