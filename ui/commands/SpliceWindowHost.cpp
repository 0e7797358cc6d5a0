/*
 * Answers a splice run's callbacks with message boxes, a chunk counter and the window's progress
 * bars. confirmSplice stores the output's name for the later failure texts, and rebuildStarted
 * stores the length the overall bar is measured against, so both belong before the callbacks that
 * read them. confirmSplice and continueAfterChunk return the user's decision to the run. Error
 * texts pass through tell, while verified ends a good run with the result box.
 */
#include "ui/commands/SpliceWindowHost.h"

#include "core/SetRepair.h"
#include "settings/RecentEntries.h"
#include "ui/AppContext.h"
#include "ui/commands/CancelQuestion.h"
#include "ui/commands/RunResult.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quarvel::ui {

void SpliceWindowHost::tell(const QString& text, const QString& title, bool critical)
{
    // The notice goes first because the message box holds the program here until it is closed,
    // when news for an absent user would come too late.
    m_notice.tell(m_window, text);
    m_window.context().services.showMessage(
        m_window.dialogParent(), text, title,
        critical ? MessageIcon::Critical : MessageIcon::Information, MessageButtons::Ok);
}

void SpliceWindowHost::descriptorMissing()
{
    tell(QStringLiteral("The slice.dat file could not be found in the working directory,") +
             kNewLine + QStringLiteral("please select another directory."),
         QStringLiteral("Error !"), false);
}

void SpliceWindowHost::descriptorRefused(const core::Error& error)
{
    tell(QStringLiteral("The slice.dat file in the working directory cannot be used:") + kNewLine +
             QString::fromStdString(error.reason),
         QStringLiteral("Error !"), true);
}

bool SpliceWindowHost::confirmSplice(const core::Descriptor& descriptor)
{
    // The result is dropped on purpose: a cancel request still pending from before must not reach
    // this run's first continueAfterChunk.
    m_window.takeCancelRequest();
    m_window.resetProgress();
    m_outputName = QString::fromStdString(descriptor.name);
    QString text =
        QStringLiteral("Are you sure you want to splice '") + m_outputName + QLatin1Char('\'');
    // A link in the output's place is replaced too, not written through.
    const QFileInfo output(QDir(m_window.workingDirectory()).filePath(m_outputName));
    // exists() follows a link and is false when its target is gone, so isSymLink() is needed to
    // warn about a dangling link.
    if (output.exists() || output.isSymLink())
        text += kNewLine + kNewLine +
                QStringLiteral("A file of that name exists and will be replaced.");
    return m_window.context().services.showMessage(
               m_window.dialogParent(), text, QStringLiteral("Splice File"),
               MessageIcon::Information, MessageButtons::YesNo) == MessageAnswer::Yes;
}

void SpliceWindowHost::rebuildStarted(const core::Descriptor& descriptor)
{
    m_notice.start(m_window);
    m_outputLength = descriptor.length;
    m_shownLength = 0;
    m_window.showTotalProgress(m_outputLength, 0);
    m_window.showChunkCounter(QStringLiteral("0 of %1").arg(descriptor.chunkCount));
}

void SpliceWindowHost::chunkStarted(std::int64_t chunk, std::int64_t chunkCount)
{
    m_window.showChunkCounter(QStringLiteral("%1 of %2").arg(chunk).arg(chunkCount));
}

bool SpliceWindowHost::yieldBeforeCopy()
{
    // Waiting window events run here, so a click on Cancel can be noted; the decision itself is
    // left to continueAfterChunk.
    m_window.context().services.yieldToEventLoop();
    return true;
}

// Keeps the highest length shown so far. With an output of 300 and 200 already shown, a copy that
// starts again reports 100 and the bar stays at 200 until 300 is reported.
void SpliceWindowHost::chunkCopied(std::int64_t outputLength)
{
    m_window.clearChunkProgress();
    // The copy that follows a rebuild goes over chunks already counted.
    m_shownLength = std::max(m_shownLength, outputLength);
    // An older, longer file at the output path must not overflow the bar.
    m_window.showTotalProgress(m_outputLength, m_shownLength);
}

bool SpliceWindowHost::continueAfterChunk()
{
    // The question opens only when a request was pending. Without one the run goes on at once;
    // with one it goes on unless askToCancel returns true.
    return !m_window.takeCancelRequest() || !askToCancel(m_window);
}

bool SpliceWindowHost::repairProgress(const core::RepairProgress& progress)
{
    m_window.showChunkCounter(QString::fromStdString(core::repairProgressText(progress)));
    m_window.showChunkProgress(progress.total, progress.done);
    // Events must run before the poll in the next line, or a click made during this step would be
    // noticed one step late.
    m_window.context().services.yieldToEventLoop();
    return continueAfterChunk();
}

void SpliceWindowHost::chunkMissing(std::int64_t chunk, std::int64_t chunkCount,
                                    const core::Error& error)
{
    // arg() runs on the literal alone and the error is joined afterwards, so a "%1" inside a path
    // is not taken for a placeholder.
    tell(QStringLiteral("Chunk %1 of %2 could not be found or read:").arg(chunk).arg(chunkCount) +
             kNewLine + QString::fromStdString(error.describe()) + kNewLine + kNewLine +
             nothingReplaced(),
         QStringLiteral("Error !"), true);
}

void SpliceWindowHost::chunkDamaged(std::int64_t chunk, std::int64_t chunkCount,
                                    const core::Error& error)
{
    tell(QStringLiteral("Chunk %1 of %2 is damaged:").arg(chunk).arg(chunkCount) + kNewLine +
             QString::fromStdString(error.describe()) + kNewLine + kNewLine + nothingReplaced(),
         QStringLiteral("Error !"), true);
}

QString SpliceWindowHost::nothingReplaced() const
{
    return QStringLiteral("Nothing has been written under the name %1.").arg(m_outputName);
}

void SpliceWindowHost::writeFailed(const core::Error& error)
{
    // A read-only file of the output's name is refused before the question.
    const QString name = m_outputName.isEmpty()
                             ? QFileInfo(QString::fromStdString(error.path)).fileName()
                             : m_outputName;
    tell(QStringLiteral("%1 could not be rebuilt:").arg(name) + kNewLine +
             QString::fromStdString(error.describe()),
         QStringLiteral("Error !"), true);
}

void SpliceWindowHost::chunksRebuilt(std::int64_t count)
{
    // Kept until verified builds the closing text; a run that rebuilt nothing leaves it at 0, and
    // the sentence about rebuilt chunks is left out.
    m_rebuiltChunks = count;
}

void SpliceWindowHost::verified(const core::Descriptor& descriptor)
{
    const QString folder = m_window.workingDirectory();
    // Only a verified run puts its folder among the recent entries; the failure callbacks leave
    // that list alone.
    settings::rememberRecent(m_window.context().settings, settings::RecentKind::Folders, folder);
    QString verifiedText =
        QString::fromStdString(descriptor.name) + QStringLiteral(" has been verified as OK");
    if (m_rebuiltChunks > 0)
        verifiedText += kNewLine + kNewLine +
                        QString::fromStdString(core::rebuiltChunksText(m_rebuiltChunks)) +
                        QLatin1Char('.');
    const QString text = inFolder(verifiedText, folder);
    m_notice.tell(m_window, text);
    showRunResult(m_window, text, QStringLiteral("Finished the Puzzle !"),
                  folder + QLatin1Char('/') + QString::fromStdString(descriptor.name));
}

void SpliceWindowHost::verificationFailed(const core::Descriptor& descriptor)
{
    tell(QString::fromStdString(descriptor.name) + QStringLiteral(" has failed the verification"),
         QStringLiteral("Error !"), true);
}

} // namespace quarvel::ui
