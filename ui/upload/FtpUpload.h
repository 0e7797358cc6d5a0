#pragma once

#include "ftp/UploadSession.h"
#include "transfer/TransferWorker.h"
#include "ui/upload/FrmFTPupload.h"

#include <QPointer>
#include <QString>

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
    FtpUpload(AppContext& context, QWidget* mainWindow, QString workDir);
    ~FtpUpload();
    FtpUpload(const FtpUpload&) = delete;
    FtpUpload& operator=(const FtpUpload&) = delete;

    // Checks the settings, disables the main window, shows the upload window,
    // asks to trust an SFTP server met for the first time, and starts one
    // command per file, each once the one before has ended; returns while the
    // last one may still run. False when the upload ended already: the user
    // has been told and the main window is back.
    bool dispatch();
    bool executing() const;
    // Writes links.htm into the working directory, unless the upload has
    // ended early; a failure is shown and disturbs nothing else.
    void writeLinksPage(const QString& sourcePath);
    // The end, once no command runs: closes the connection, says what did
    // not arrive (or "FTP upload complete"), gives the main window back,
    // closes the upload window and announces the links page.
    void finish();

    frmFTPupload* window() const { return m_window; }

private:
    bool openSession();
    bool hostKeyTrusted();
    void waitWhileExecuting();
    void restore();
    QString completionText() const;

    AppContext& m_context;
    QPointer<QWidget> m_mainWindow;
    QString m_workDir;
    std::string m_host;
    transfer::TransferWorker m_worker;
    std::unique_ptr<ftp::UploadSession> m_session; // after the worker: it ends first
    std::vector<std::string> m_names;
    QPointer<frmFTPupload> m_window;
    bool m_linksPageWritten = false;
};

} // namespace quarvel::ui
