/*
 * Carries the events of a slice run to the main window and brings the user's answers back.
 * Progress, questions and failures become bars and message boxes, while written chunks pass on to
 * the mail stage if there is one. The purge question picks the Trash route that later discards
 * follow, so the two belong together. Boxes that may come up late in a run are preceded by a
 * notice through the same notice object, which is started in the constructor.
 */
#include "ui/commands/SliceWindowHost.h"

#include "settings/RecentEntries.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "settings/Trash.h"
#include "settings/UploadSettingsReader.h"
#include "ui/AppContext.h"
#include "ui/commands/CancelQuestion.h"
#include "ui/commands/RunResult.h"
#include "ui/commands/RunWindow.h"
#include "ui/commands/SliceMailStage.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"

#include "core/ChunkSet.h"

namespace quarvel::ui {

bool SliceWindowHost::confirmPurge(const std::string& workDir, std::size_t fileCount)
{
    // The route is looked up before the question and kept, so the text shown and the later
    // discards agree on whether files go to the Trash or are deleted for good.
    m_trash = settings::trashFor(workDir);
    const QString where = fromNativePath(workDir) + QStringLiteral(": ") +
                          settings::formatCount(static_cast<std::int64_t>(fileCount)) +
                          (fileCount == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    const QString fate = m_trash ? QStringLiteral("They go to the Trash, from where they can be "
                                                  "restored.")
                                 : QStringLiteral("There is no Trash for this folder: they will be "
                                                  "deleted for good.");
    const QString text =
        QStringLiteral("The working directory that you have chosen already contains some files") +
        kNewLine + kNewLine +
        QStringLiteral(
            "If you continue, then all of the files in this directory will be deleted !") +
        kNewLine + kNewLine + where + kNewLine + fate;
    // Enter must not cost the user's files: Cancel is the default.
    return m_window.context().services.showMessage(
               m_window.dialogParent(), text, QStringLiteral("Purge working directory"),
               MessageIcon::Exclamation,
               MessageButtons::OkCancelDefaultCancel) == MessageAnswer::Ok;
}

core::Status SliceWindowHost::discard(const std::string& path)
{
    // An empty route means plain removal. That is also the state before the purge question has
    // been asked.
    return m_trash ? settings::moveToTrash(*m_trash, path) : core::removeFile(path);
}

void SliceWindowHost::requestStarted(const core::SlicePlan&)
{
    // Stores the window's own entries rather than the plan's values, so the settings keep the
    // folder and the slice size as the window gives them. The source and the working folder also
    // join their recent lists.
    settings::SettingsStore& settings = m_window.context().settings;
    settings.write(settings::key::kWorkingDirectory, m_window.workingDirectory());
    settings.write(settings::key::kSliceSize, m_window.sliceSizeText());
    settings::rememberRecent(settings, settings::RecentKind::Files, m_window.sourcePath());
    settings::rememberRecent(settings, settings::RecentKind::Folders, m_window.workingDirectory());
}

void SliceWindowHost::showProgress(const core::SliceProgress& progress)
{
    m_window.showTotalProgress(progress.totalMax, progress.totalValue);
    m_window.showChunkProgress(progress.chunkMax, progress.chunkValue);
    // The counter moves only once copying has begun.
    if (progress.recovery > 0) {
        m_window.showChunkCounter(
            QStringLiteral("Recovery ") + settings::formatCount(progress.recovery) +
            QStringLiteral(" of ") + settings::formatCount(progress.recoveryCount));
    } else if (progress.chunk > 0) {
        m_window.showChunkCounter(settings::formatCount(progress.chunk) + QStringLiteral(" of ") +
                                  settings::formatCount(progress.chunkCount));
    }
}

void SliceWindowHost::yield()
{
    m_window.context().services.yieldToEventLoop();
}

bool SliceWindowHost::takeCancelRequest()
{
    return m_window.takeCancelRequest();
}

bool SliceWindowHost::confirmCancel()
{
    return askToCancel(m_window);
}

// True makes sense only if the user can change the disk, so Retry is offered for a working folder
// on a removable medium. Otherwise the box has just OK and the answer is false.
bool SliceWindowHost::retryAfterDiskFull(const core::Error&)
{
    UiServices& services = m_window.context().services;
    const QString title = QStringLiteral("Disk Full");
    // A removable medium can be swapped for an empty one; a fixed disk cannot.
    m_notice.tell(m_window, QStringLiteral("The disk is full!"));
    if (services.isOnRemovableMedium(m_window.workingDirectory())) {
        const QString text = QStringLiteral("The disk is full!") + kNewLine +
                             QStringLiteral("Please insert another disk");
        return services.showMessage(m_window.dialogParent(), text, title, MessageIcon::Critical,
                                    MessageButtons::RetryCancel) == MessageAnswer::Retry;
    }
    services.showMessage(m_window.dialogParent(), QStringLiteral("The disk is full!"), title,
                         MessageIcon::Critical, MessageButtons::Ok);
    return false;
}

void SliceWindowHost::reportFailure(core::SliceFailure failure, const core::Error& error)
{
    QString text;
    QString title = QStringLiteral("Error Handler");
    // The two kinds that return at once skip the notice as well as the box, so the user is not
    // told twice. The others fill in the text and break to the shared code below; only
    // over-buffering also changes the title.
    switch (failure) {
    case core::SliceFailure::DiskFull:
        return; // the disk-full question has said it
    case core::SliceFailure::Delivery:
        return; // the stage that mails or uploads has said what went wrong
    case core::SliceFailure::FileNotFound:
        text = QStringLiteral("File not found (error 53)") + kNewLine + fromNativePath(error.path);
        break;
    case core::SliceFailure::OverBuffering:
        text =
            QStringLiteral("The buffer contains too much data and has corrupted the output file");
        title = QStringLiteral("Over Buffering");
        break;
    case core::SliceFailure::Other:
        text = QStringLiteral("Slicing has stopped:") + kNewLine +
               QString::fromStdString(error.describe());
        break;
    }
    m_notice.tell(m_window, text);
    m_window.context().services.showMessage(m_window.dialogParent(), text, title,
                                            MessageIcon::Critical, MessageButtons::Ok);
}

SliceWindowHost::SliceWindowHost(RunWindow& window, SliceMailStage* mail)
    : m_window(window), m_mail(mail)
{
    m_notice.start(window);
    // The stage keeps a function that points back to this host, so the host has to stay alive, at
    // the same address, for as long as the stage may ask about a failed message.
    if (m_mail)
        m_mail->setRetryQuestion(
            [this](const core::Error& error) { return askToRetryMail(error); });
}

core::Status SliceWindowHost::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                           std::int64_t chunkCount)
{
    // Without a mail stage, delivery counts as done and the run goes on.
    if (!m_mail)
        return {};
    return mailed(m_mail->chunkWritten(chunkPath, chunk, chunkCount), chunk, chunkCount);
}

core::Status SliceWindowHost::setWritten(const core::SlicePlan& plan)
{
    if (!m_mail)
        return {};
    // The set is complete by now, so the counter is put back to the last chunk: a plan of 12
    // chunks shows "12 of 12".
    return mailed(m_mail->setWritten(), plan.chunkCount, plan.chunkCount);
}

core::Status SliceWindowHost::mailed(const core::Status& mailing, std::int64_t chunk,
                                     std::int64_t chunkCount)
{
    // The mailing has already ended when this runs, as its result is an argument. The stage wrote
    // "Mailing" and the subject into the counter, and the chunk numbers replace that whether the
    // mailing worked or failed. The result passes through unchanged.
    m_window.showChunkCounter(settings::formatCount(chunk) + QStringLiteral(" of ") +
                              settings::formatCount(chunkCount));
    return mailing;
}

bool SliceWindowHost::askToRetryMail(const core::Error& error)
{
    const QString text = QString::fromStdString(error.describe());
    // The notice and the box carry the same text. Any answer other than Retry gives up on the
    // message.
    m_notice.tell(m_window, text);
    return m_window.context().services.showMessage(
               m_window.dialogParent(), text, QStringLiteral("Mail Error"), MessageIcon::Critical,
               MessageButtons::RetryCancel) == MessageAnswer::Retry;
}

void SliceWindowHost::finished(const core::SlicePlan& plan)
{
    AppContext& context = m_window.context();
    const QString folder = fromNativePath(plan.workDir);
    QString text =
        inFolder(QStringLiteral("Finished Slicing ") + fromNativePath(plan.sourcePath), folder);
    // The upload line is added only when the settings ask for an upload. This method announces it
    // and does not start it.
    if (settings::uploadWanted(context.settings)) {
        text += kNewLine + kNewLine +
                QStringLiteral("Click OK to begin uploading the sections to the FTP server");
    }
    m_notice.tell(m_window, text);
    // The last argument is the path of the descriptor in the working folder, joined with a forward
    // slash because the folder was converted from its native form above.
    showRunResult(m_window, text, QStringLiteral("Finished"),
                  folder + QLatin1Char('/') + QString::fromLatin1(core::kDescriptorName));
}

} // namespace quarvel::ui
