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

    // The upload that dispatches its files now, until watch() is called.
    void dispatching(FtpUpload* upload) { m_dispatching = upload; }
    // Takes the dispatched upload and starts the timer; a cancelled one is
    // finished at once. Null: the upload ended while dispatching.
    void watch(std::unique_ptr<FtpUpload> upload);
    bool watching() const { return m_upload != nullptr; }
    // Whether an upload dispatches or is watched.
    bool busy() const { return m_dispatching || m_upload; }
    // The main window closes during an upload: it stops without another
    // word, what arrived of the file in flight is removed, then the program
    // ends.
    void cancelThenEndProgram();

    // The timer's tick.
    void TimerUpload_Timer();

private:
    QTimer& m_timer;
    UiServices& m_services;
    std::unique_ptr<FtpUpload> m_upload;
    FtpUpload* m_dispatching = nullptr;
    bool m_finishing = false;
    bool m_endProgram = false;
};

} // namespace quarvel::ui
