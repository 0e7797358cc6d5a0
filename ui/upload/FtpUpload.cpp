/*
 * Runs an upload from the settings to the closing message. dispatch() opens the session, lists the
 * files and calls sendAll(), which puts them one after another and returns while the last may
 * still be in flight. Once nothing executes, finish() judges what arrived and either ends the
 * upload or starts another round for a Retry. Waiting goes through waitWhileExecuting(), which
 * runs the event loop, so a cancel can come in during nearly every step. loginWorks() shares the
 * session and host key steps but sends no file.
 */
#include "ui/upload/FtpUpload.h"

#include "settings/ContactDetails.h"
#include "settings/SettingsStore.h"
#include "settings/UploadSettingsReader.h"
#include "ui/AppContext.h"
#include "ui/commands/CancelQuestion.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"
#include "ui/upload/FrmFTPupload.h"
#include "ui/windows/SettingProblemReport.h"

#include "core/FileOps.h"
#include "ftp/LinksPage.h"
#include "ftp/ResumeChoice.h"
#include "ftp/UploadReport.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace quarvel::ui {
namespace {

const QString kTitle = QStringLiteral("FTP Upload");
const QString kFailedTitle = QStringLiteral("FTP Upload Failed");
// At most this many files are named one by one in the completion message.
constexpr int kNamedFailures = 10;
constexpr std::chrono::milliseconds kWaitSlice{20};
constexpr std::chrono::milliseconds kProgressInterval{250};
// The bar's steps: a QProgressBar counts in int, a set may hold 5 GiB.
constexpr int kBarSteps = 10000;

std::int64_t fileLength(const std::string& path)
{
    // The error_code overload does not throw; a file whose size cannot be read counts as 0 bytes
    // in the progress.
    std::error_code failed;
    const auto length = std::filesystem::file_size(path, failed);
    return failed ? 0 : static_cast<std::int64_t>(length);
}

// "1:05:09" or "4:07".
QString durationText(std::int64_t seconds)
{
    const auto two = [](std::int64_t n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    // 3909 seconds give 3909 / 3600 = 1, 65 % 60 = 5 and 3909 % 60 = 9, so "1:05:09". Below an
    // hour the minutes lead without padding: 247 becomes "4:07".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(two(seconds / 60 % 60))
            .arg(two(seconds % 60));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
}

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

FtpUpload::FtpUpload(AppContext& context, QWidget* mainWindow, QString workDir, QString sourcePath)
    : m_context(context), m_mainWindow(mainWindow), m_workDir(std::move(workDir)),
      m_sourcePath(std::move(sourcePath))
{}

FtpUpload::~FtpUpload()
{
    // Covers an upload dropped before finish() has ended it. Both windows are held by QPointer, so
    // one that is gone already is skipped.
    restore();
}

bool FtpUpload::dispatch()
{
    // Both come before the main window is disabled, so a failure here has nothing to restore.
    if (!openSession() || !listWorkingDirectory())
        return false;
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
    m_window = new frmFTPupload(text(m_host), m_mainWindow);
    // The window deletes itself after unload(), and m_window then turns null, which is why its
    // users test it.
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m_window->btnCancel, &QPushButton::clicked, m_window,
                     [this] { btnCancel_Click(); });
    m_window->show();
    // Asked with the window already up, because the check waits on the server and puts its
    // question on that window. From here on a failure needs restore().
    if (!hostKeyTrusted()) {
        restore();
        return false;
    }
    sendAll();
    return true;
}

void FtpUpload::sendAll()
{
    const std::string folder = toNativePath(m_workDir);
    // The progress starts afresh, since a Retry comes through here again with its own m_files.
    m_totalBytes = 0;
    for (const core::SetFile& file : m_files)
        m_totalBytes += fileLength(core::joinPath(folder, file.name));
    m_bytesBefore = 0;
    m_current.clear();
    m_started = std::chrono::steady_clock::now();
    m_shown = {};
    m_window->ProgressBar1->setMaximum(kBarSteps);
    m_window->ProgressBar1->setValue(0);
    for (const core::SetFile& file : m_files) {
        // One command at a time: the file before must have ended. There is no such wait after the
        // loop, so the last file is still under way on return.
        waitWhileExecuting();
        // The file before now counts with its whole length, whether or not it arrived; in the
        // first pass m_current is empty and nothing is added.
        if (!m_current.empty())
            m_bytesBefore += fileLength(core::joinPath(folder, m_current));
        m_current = file.name;
        if (!m_session->put(folder, file))
            break; // the upload has ended early: the watcher says why
        m_window->lblUpload->setText(QStringLiteral("Uploading ") + text(file.name));
        m_window->lblUpload->adjustSize();
        // Clearing the time of the last change gets past the interval check in showProgress(), so
        // the new file's name appears at once.
        m_shown = {};
        showProgress();
        m_context.services.yieldToEventLoop();
    }
}

// The bar over the bytes of the whole set; under it the current file, the
// speed so far and the time left at that speed.
void FtpUpload::showProgress()
{
    const auto now = std::chrono::steady_clock::now();
    // There is no window during loginWorks(). The interval keeps the text readable, as the waiting
    // loop calls this far more often.
    if (!m_window || now - m_shown < kProgressInterval)
        return;
    m_shown = now;
    const std::int64_t sent = m_bytesBefore + m_session->bytesSent();
    // A set of 0 bytes would divide by zero, so its bar stays put. With files of 100 and 50 bytes
    // and 20 bytes of the second sent, 120 * 10000 / 150 = 8000 steps. Multiplying before dividing
    // keeps the fraction, and min() holds the bar at its end if more is sent than was measured.
    if (m_totalBytes > 0)
        m_window->ProgressBar1->setValue(
            static_cast<int>(std::min<std::int64_t>(kBarSteps, sent * kBarSteps / m_totalBytes)));
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    QString line = text(m_current);
    // Within the first second, or before the first byte, a speed would be wild or zero, and zero
    // would be divided by. The speed is the average of the round: 3,000,000 of 9,000,000 bytes
    // after 3 seconds is 1,000,000 a second, which leaves 6 seconds, "0:06".
    if (seconds >= 1.0 && sent > 0) {
        const double speed = static_cast<double>(sent) / seconds;
        const auto left =
            static_cast<std::int64_t>(static_cast<double>(m_totalBytes - sent) / speed);
        line += QStringLiteral(" \u00b7 ") +
                QLocale().formattedDataSize(static_cast<qint64>(speed)) +
                QStringLiteral("/s \u00b7 ") + durationText(left) + QStringLiteral(" left");
    }
    m_window->lblProgress->setText(line);
}

void FtpUpload::btnCancel_Click()
{
    // Once cancelled, further clicks ask nothing.
    if (!m_cancelled && askCancelQuestion(m_context.services, m_window))
        cancel(false);
}

void FtpUpload::cancel(bool quietly)
{
    // Quiet sticks: a later cancel that is not quiet does not bring the closing message back.
    // Without a session there is just the flag to set.
    m_quiet = m_quiet || quietly;
    m_cancelled = true;
    if (m_session)
        m_session->cancel();
}

// What arrived of the file that was cancelled in flight goes too.
void FtpUpload::removePartialFile()
{
    for (const ftp::FileResult& result : m_session->results()) {
        // Files that failed for another reason are left alone. A removal that has started is
        // waited for before the next result is looked at.
        if (!result.outcome && result.outcome.error().kind == core::ErrorKind::Cancelled &&
            m_session->removePartial(result.name))
            waitWhileExecuting();
    }
}

bool FtpUpload::loginWorks()
{
    if (!openSession() || !hostKeyTrusted())
        return false;
    if (m_session->checkLogin())
        waitWhileExecuting();
    m_session->close();
    // Success is read from here and not from checkLogin(), whose answer merely decides whether to
    // wait: no stop reason means that the login worked.
    const auto failed = m_session->stopReason();
    if (failed) {
        m_context.services.showMessage(m_mainWindow,
                                       QStringLiteral("The FTP login failed, so nothing was "
                                                      "sliced:") +
                                           kNewLine + text(failed->describe()),
                                       kFailedTitle, MessageIcon::Critical, MessageButtons::Ok);
    }
    return !failed;
}

bool FtpUpload::openSession()
{
    // Read on each call, so a Retry connects with what is stored at that moment.
    const auto reading = settings::readUploadSettings(m_context.settings);
    const ftp::UploadSettings& settings = reading.value;
    m_host = settings.host;
    const auto fail = [&](const QString& why) {
        m_context.services.showMessage(m_mainWindow, why, kFailedTitle, MessageIcon::Critical,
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
    // Replaces the session of the round before, and its results with it; finish() has collected
    // the missing files by then. On the failures above the old session stays.
    m_session = std::move(session.value());
    return true;
}

bool FtpUpload::listWorkingDirectory()
{
    auto set = core::setFilesIn(toNativePath(m_workDir));
    if (!set) {
        m_context.services.showMessage(m_mainWindow,
                                       QStringLiteral("Nothing was uploaded:") + kNewLine +
                                           text(set.error().describe()),
                                       kFailedTitle, MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    // Listed once per upload: a Retry narrows m_files down instead of listing the folder again.
    m_files = std::move(set.value().files);
    m_strangers = std::move(set.value().strangers);
    return true;
}

// Of the files that did not arrive, those the server lacks, read on the
// Retry's new connection; false when its folder cannot be read (said).
bool FtpUpload::chooseRetriedFiles(const std::vector<ftp::FileResult>& missing)
{
    // Walking m_files keeps the set's order and yields the SetFile entries that put() takes; the
    // results serve for their names.
    std::vector<core::SetFile> candidates;
    for (const core::SetFile& file : m_files) {
        if (std::ranges::any_of(missing,
                                [&](const auto& result) { return result.name == file.name; }))
            candidates.push_back(file);
    }
    const auto choice = ftp::chooseFilesToResume(*m_session, toNativePath(m_workDir), candidates,
                                                 [this] { waitWhileExecuting(); });
    if (!choice) {
        m_context.services.showMessage(m_window,
                                       QStringLiteral("Nothing more was uploaded:") + kNewLine +
                                           text(choice.error().describe()),
                                       kFailedTitle, MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    // Later counts are of this round: if 2 of 5 files are sent again, the next message says "of 2
    // files".
    m_files = choice.value().send;
    return true;
}

// An SFTP server met for the first time shows its key; the user decides.
bool FtpUpload::hostKeyTrusted()
{
    if (!m_session->checkHostKey())
        return true; // FTP, or a key trusted already
    waitWhileExecuting();
    const std::string offered = m_session->offeredHostKey();
    // No key was offered, so there is nothing to ask about. The stop reason can be absent too,
    // hence the fallback sentence.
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
    // Anything but Yes counts as a refusal, and nothing is stored.
    if (m_context.services.showMessage(m_window, question, kTitle, MessageIcon::Question,
                                       MessageButtons::YesNo) != MessageAnswer::Yes) {
        m_context.services.showMessage(m_window,
                                       QStringLiteral("Nothing was uploaded: the server's host "
                                                      "key was not trusted"),
                                       kTitle, MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    // Stored as well as handed to the session, so the answer outlasts this upload even if a later
    // step fails.
    m_context.settings.write(settings::key::kFtpHostKey, text(offered));
    m_session->trustHostKey(offered);
    return true;
}

// Lets the window live while a command runs, without spinning.
void FtpUpload::waitWhileExecuting()
{
    // Each turn handles pending events, then sleeps on the session for at most about 20 ms, which
    // bounds how long a click on Cancel waits. Those events may call cancel(), so m_cancelled can
    // differ after this loop.
    while (m_session->executing()) {
        m_context.services.yieldToEventLoop();
        m_session->waitWhileExecuting(kWaitSlice);
        showProgress();
    }
}

bool FtpUpload::executing() const
{
    // The session is null until openSession() has succeeded.
    return m_session && m_session->executing();
}

// True when written; a failure is shown and disturbs nothing else.
bool FtpUpload::writeLinksPage()
{
    // Takes the target from m_session, which must still exist although finish() has closed it by
    // now.
    const core::Status written = ftp::writeLinksPage(
        m_session->target(), toNativePath(m_workDir), ftp::sourceNameOf(toNativePath(m_sourcePath)),
        toNativePath(m_context.programFolder), ftp::currentFacts(settings::kHomepageAddress));
    if (!written) {
        m_context.services.showMessage(m_window,
                                       QStringLiteral("Links.htm could not be written:") +
                                           kNewLine + text(written.error().describe()),
                                       kTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    }
    return written.ok();
}

bool FtpUpload::finish()
{
    // Removing the partial file and proving arrivals need the connection, so both come before
    // close(), and the missing files are worked out after them.
    if (m_cancelled)
        removePartialFile();
    if (m_session->proveArrivals())
        waitWhileExecuting();
    m_session->close();
    const auto missing = ftp::filesNotDelivered(*m_session, names());
    // Tested before missing, so that files left unsent by a cancel are not offered for Retry.
    if (m_cancelled) {
        if (!m_quiet)
            m_context.services.showMessage(
                m_window,
                QStringLiteral("FTP upload cancelled: %1 of %2 files were not sent")
                    .arg(missing.size())
                    .arg(m_files.size()),
                kTitle, MessageIcon::Information, MessageButtons::Ok);
        restore();
        return true;
    }
    if (!missing.empty()) {
        const MessageAnswer answer =
            m_context.services.showMessage(m_window, failureText(missing), kFailedTitle,
                                           MessageIcon::Exclamation, MessageButtons::RetryCancel);
        // The order counts: chooseRetriedFiles() asks the server through the session that
        // openSession() has just made. If either fails, it has told the user why, and the upload
        // ends as it does after Cancel.
        if (answer == MessageAnswer::Retry && openSession() && chooseRetriedFiles(missing)) {
            sendAll();
            // The upload window stays up and the main window disabled; finish() has to be called
            // again when this round has ended.
            return false;
        }
        restore();
        return true;
    }
    const bool linksPage = settings::linksPageWanted(m_context.settings) && writeLinksPage();
    m_context.services.showMessage(m_window, QStringLiteral("FTP upload complete") + leftOutText(),
                                   QStringLiteral("Information"), MessageIcon::Information,
                                   MessageButtons::Ok);
    // Comes before the links message, which stands on the main window and needs it enabled.
    restore();
    if (linksPage) {
        m_context.services.showMessage(
            m_mainWindow,
            QStringLiteral("Links.htm has been created in ") + m_workDir + kNewLine + kNewLine +
                QStringLiteral("This page can be uploaded to your WWW server or attached to an "
                               "email.  It contains direct links to the files uploaded to the "
                               "FTP server"),
            QStringLiteral("Information"), MessageIcon::Information, MessageButtons::Ok);
    }
    return true;
}

// Every failed file is named with why, instead of a bare "complete".
QString FtpUpload::failureText(const std::vector<ftp::FileResult>& missing) const
{
    QString message = QStringLiteral("FTP upload incomplete: %1 of %2 files did not arrive")
                          .arg(missing.size())
                          .arg(m_files.size()) +
                      kNewLine;
    // With 13 missing files, ten are named and the line after them says "and 3 more".
    const auto named = std::min<std::size_t>(missing.size(), kNamedFailures);
    for (std::size_t i = 0; i < named; ++i)
        message += kNewLine + text(missing[i].name) + QStringLiteral(": ") +
                   text(missing[i].outcome.error().describe());
    if (missing.size() > named)
        message += kNewLine + QStringLiteral("and %1 more").arg(missing.size() - named);
    if (const auto reason = m_session->stopReason())
        message += kNewLine + kNewLine + QStringLiteral("The upload ended early: ") +
                   text(reason->describe());
    return message + leftOutText() + kNewLine + kNewLine +
           QStringLiteral("Retry sends these files again; Cancel leaves them.");
}

std::vector<std::string> FtpUpload::names() const
{
    std::vector<std::string> names;
    for (const core::SetFile& file : m_files)
        names.push_back(file.name);
    return names;
}

// The folder's names that are no file of the set, which were never sent;
// empty when there are none.
QString FtpUpload::leftOutText() const
{
    if (m_strangers.empty())
        return {};
    QString list;
    const auto named = std::min<std::size_t>(m_strangers.size(), kNamedFailures);
    for (std::size_t i = 0; i < named; ++i)
        list += (i == 0 ? QString() : QStringLiteral(", ")) + text(m_strangers[i]);
    if (m_strangers.size() > named)
        list += QStringLiteral(" and %1 more").arg(m_strangers.size() - named);
    return kNewLine + kNewLine + QStringLiteral("Left out, as no files of the chunk set: ") + list;
}

// The main window always comes back and the upload window always closes.
void FtpUpload::restore()
{
    // Enabled before the upload window closes; with its owner still disabled, the window system
    // could activate another program instead.
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    if (m_window)
        m_window->unload();
}

} // namespace quarvel::ui
