#pragma once

#include "core/SetFiles.h"
#include "ftp/UploadSession.h"
#include "transfer/TransferWorker.h"
#include "ui/upload/FrmFTPupload.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace quarvel::ui {

struct AppContext;

// One upload of a working directory: the transfer worker and session, the
// upload window and the main window it holds disabled until the end.
class FtpUpload
{
public:
    FtpUpload(AppContext& context, QWidget* mainWindow, QString workDir, QString sourcePath);
    ~FtpUpload();
    FtpUpload(const FtpUpload&) = delete;
    FtpUpload& operator=(const FtpUpload&) = delete;

    // Checks the settings, disables the main window, shows the upload window,
    // asks to trust an SFTP server met for the first time, and starts one
    // command per file, each once the one before has ended; returns while the
    // last one may still run. False when the upload ended already: the user
    // has been told and the main window is back.
    bool dispatch();
    // Before slicing: connects and logs in with the stored settings (an
    // SFTP server met for the first time asks to be trusted) and sends
    // nothing. False when that fails; the user has been told why.
    bool loginWorks();
    bool executing() const;
    // Cancel of the upload window: asks the run's cancel question, then
    // stops the transfer at once.
    void btnCancel_Click();
    // Stops the transfer at once without a question; quietly: the end says
    // nothing, as the program is about to end.
    void cancel(bool quietly);
    bool cancelled() const { return m_cancelled; }
    // The end, once no command runs: closes the connection and says what
    // did not arrive, offering Retry, which sends those of them that the
    // server lacks again on a new connection, as chooseFilesToResume picks
    // them (false: the upload goes on). When every file has
    // arrived: writes links.htm when the settings ask for it and says "FTP
    // upload complete". Then gives the main window back, closes the upload
    // window and announces the links page (true).
    bool finish();

    frmFTPupload* window() const { return m_window; }

private:
    bool openSession();
    bool listWorkingDirectory();
    bool chooseRetriedFiles(const std::vector<ftp::FileResult>& missing);
    bool hostKeyTrusted();
    void sendAll();
    void showProgress();
    void removePartialFile();
    bool writeLinksPage();
    void waitWhileExecuting();
    void restore();
    std::vector<std::string> names() const;
    QString failureText(const std::vector<ftp::FileResult>& missing) const;
    QString leftOutText() const;

    AppContext& m_context;
    QPointer<QWidget> m_mainWindow;
    QString m_workDir;
    QString m_sourcePath;
    std::string m_host;
    transfer::TransferWorker m_worker;
    std::unique_ptr<ftp::UploadSession> m_session; // after the worker: it ends first
    std::vector<core::SetFile> m_files;            // those this round sends
    std::vector<std::string> m_strangers;          // no files of the set: left out
    std::int64_t m_totalBytes = 0;                 // of m_files
    std::int64_t m_bytesBefore = 0;                // of the files started before the current one
    std::string m_current;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_shown; // when the progress text last changed
    bool m_cancelled = false;
    bool m_quiet = false;
    QPointer<frmFTPupload> m_window;
};

} // namespace quarvel::ui
