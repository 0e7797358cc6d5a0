#include "ui/upload/FtpUpload.h"

#include "settings/ContactDetails.h"
#include "settings/SettingsStore.h"
#include "settings/UploadSettingsReader.h"
#include "ui/AppContext.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"
#include "ui/upload/FrmFTPupload.h"
#include "ui/windows/SettingProblemReport.h"

#include "core/FileOps.h"
#include "ftp/LinksPage.h"
#include "ftp/UploadReport.h"

#include <QLabel>
#include <QProgressBar>

namespace quarvel::ui {
namespace {

const QString kTitle = QStringLiteral("FTP Upload");
// At most this many files are named one by one in the completion message.
constexpr int kNamedFailures = 10;
constexpr std::chrono::milliseconds kWaitSlice{20};

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

FtpUpload::FtpUpload(AppContext& context, QWidget* mainWindow, QString workDir)
    : m_context(context), m_mainWindow(mainWindow), m_workDir(std::move(workDir))
{}

FtpUpload::~FtpUpload()
{
    restore();
}

bool FtpUpload::dispatch()
{
    if (!openSession())
        return false;
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
    m_window = new frmFTPupload(text(m_host), m_mainWindow);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
    if (!hostKeyTrusted()) {
        restore();
        return false;
    }
    m_window->ProgressBar1->setMaximum(static_cast<int>(m_names.size()));
    for (const std::string& name : m_names) {
        waitWhileExecuting();
        if (!m_session->put(core::joinPath(toNativePath(m_workDir), name), name))
            break; // the upload has ended early: the watcher says why
        m_window->lblUpload->setText(QStringLiteral("Uploading ") + text(name));
        m_window->lblUpload->adjustSize();
        m_window->ProgressBar1->setValue(m_window->ProgressBar1->value() + 1);
        m_context.services.yieldToEventLoop();
    }
    return true;
}

bool FtpUpload::openSession()
{
    const auto reading = settings::readUploadSettings(m_context.settings);
    const ftp::UploadSettings& settings = reading.value;
    m_host = settings.host;
    const auto fail = [&](const QString& why) {
        m_context.services.showMessage(m_mainWindow, why, kTitle, MessageIcon::Critical,
                                       MessageButtons::Ok);
        return false;
    };
    if (reading.problem) {
        // Even with a new key the password is gone: this upload cannot go on.
        (void)reportSettingProblem(m_context, m_mainWindow, *reading.problem, kTitle);
        return false;
    }
    if (settings.host.empty())
        return fail(QStringLiteral("No FTP host is set: please enter one in the FTP options"));
    auto session = ftp::UploadSession::open(m_worker, settings);
    if (!session) {
        return fail(QStringLiteral("The FTP settings cannot be used:") + kNewLine +
                    text(session.error().describe()));
    }
    m_session = std::move(session.value());
    auto names = core::listOrdinaryFiles(toNativePath(m_workDir));
    if (!names)
        return fail(QStringLiteral("Nothing was uploaded:") + kNewLine +
                    text(names.error().describe()));
    m_names = std::move(names.value());
    return true;
}

// An SFTP server met for the first time shows its key; the user decides.
bool FtpUpload::hostKeyTrusted()
{
    if (!m_session->checkHostKey())
        return true; // FTP, or a key trusted already
    waitWhileExecuting();
    const std::string offered = m_session->offeredHostKey();
    if (offered.empty()) {
        const auto stopped = m_session->stopReason();
        const std::string why = stopped ? stopped->describe() : "the server did not answer";
        m_context.services.showMessage(
            m_window, QStringLiteral("Nothing was uploaded:") + kNewLine + text(why), kTitle,
            MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    const QString question =
        QStringLiteral("The server ") + text(m_host) +
        QStringLiteral(" is not known yet. It identifies itself with the host key") + kNewLine +
        kNewLine + text(offered) + kNewLine + kNewLine +
        QStringLiteral("Trust this key only when its owner has told you the same one. "
                       "Trust it and upload?");
    if (m_context.services.showMessage(m_window, question, kTitle, MessageIcon::Question,
                                       MessageButtons::YesNo) != MessageAnswer::Yes) {
        m_context.services.showMessage(m_window,
                                       QStringLiteral("Nothing was uploaded: the server's host "
                                                      "key was not trusted"),
                                       kTitle, MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    m_context.settings.write(settings::key::kFtpHostKey, text(offered));
    m_session->trustHostKey(offered);
    return true;
}

// Lets the window live while a command runs, without spinning.
void FtpUpload::waitWhileExecuting()
{
    while (m_session->executing()) {
        m_context.services.yieldToEventLoop();
        m_session->waitWhileExecuting(kWaitSlice);
    }
}

bool FtpUpload::executing() const
{
    return m_session && m_session->executing();
}

void FtpUpload::writeLinksPage(const QString& sourcePath)
{
    if (!m_session || m_session->stopReason())
        return;
    const core::Status written = ftp::writeLinksPage(
        m_session->target(), toNativePath(m_workDir), toNativePath(sourcePath),
        toNativePath(m_context.programFolder), ftp::currentFacts(settings::kHomepageAddress));
    m_linksPageWritten = written.ok();
    if (!written) {
        m_context.services.showMessage(m_window,
                                       QStringLiteral("Links.htm could not be written:") +
                                           kNewLine + text(written.error().describe()),
                                       kTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    }
}

void FtpUpload::finish()
{
    m_session->close();
    const bool complete = ftp::filesNotDelivered(*m_session, m_names).empty();
    m_context.services.showMessage(m_window, completionText(), QStringLiteral("Information"),
                                   complete ? MessageIcon::Information : MessageIcon::Exclamation,
                                   MessageButtons::Ok);
    restore();
    if (m_linksPageWritten && settings::linksPageWanted(m_context.settings)) {
        m_context.services.showMessage(
            m_mainWindow,
            QStringLiteral("Links.htm has been created in ") + m_workDir + kNewLine + kNewLine +
                QStringLiteral("This page can be uploaded to your WWW server or attached to an "
                               "email.  It contains direct links to the files uploaded to the "
                               "FTP server"),
            QStringLiteral("Information"), MessageIcon::Information, MessageButtons::Ok);
    }
}

// Every failed file is named with why, instead of a bare "complete".
QString FtpUpload::completionText() const
{
    const auto missing = ftp::filesNotDelivered(*m_session, m_names);
    if (missing.empty())
        return QStringLiteral("FTP upload complete");
    QString message = QStringLiteral("FTP upload incomplete: %1 of %2 files did not arrive")
                          .arg(missing.size())
                          .arg(m_names.size()) +
                      kNewLine;
    const auto named = std::min<std::size_t>(missing.size(), kNamedFailures);
    for (std::size_t i = 0; i < named; ++i)
        message += kNewLine + text(missing[i].name) + QStringLiteral(": ") +
                   text(missing[i].outcome.error().describe());
    if (missing.size() > named)
        message += kNewLine + QStringLiteral("and %1 more").arg(missing.size() - named);
    if (const auto reason = m_session->stopReason())
        message += kNewLine + kNewLine + QStringLiteral("The upload ended early: ") +
                   text(reason->describe());
    return message;
}

// The main window always comes back and the upload window always closes.
void FtpUpload::restore()
{
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    if (m_window)
        m_window->unload();
}

} // namespace quarvel::ui
