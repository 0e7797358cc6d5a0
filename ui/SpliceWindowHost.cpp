/*
 * Shows a splice run on the main window: its questions, its progress and the message that tells
 * how it ended. The plain messages go through tell, which offers just an Ok button. confirmSplice
 * prepares the window for the run and keeps the output name, which the later failure messages need
 * because they are given no descriptor. Cancel is a flag on the form: yieldBeforeCopy lets the
 * event loop run, and continueAfterChunk then looks at the flag.
 */
#include "SpliceWindowHost.h"

#include "CancelQuestion.h"
#include "Form1.h"
#include "MessageTexts.h"
#include "PathText.h"
#include "UiServices.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <utility>

namespace quarvel::ui {

void SpliceWindowHost::tell(const QString& text, const QString& title, bool critical)
{
    // The answer is dropped, since Ok is the only button.
    m_form.context().services.showMessage(
        &m_form, text, title, critical ? MessageIcon::Critical : MessageIcon::Information,
        MessageButtons::Ok);
}

void SpliceWindowHost::descriptorMissing()
{
    tell(QStringLiteral("The splice.dat file could not be found in the working directory,") +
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
    // Clearing the flag here keeps a Cancel click from before this question from stopping the new
    // run.
    m_form.CancelRequested = false;
    m_form.PBCurrent->setValue(0);
    m_form.PBTotal->setValue(0);
    // Kept for chunkMissing and writeFailed, so it must be set before either of them is called.
    m_outputName = QString::fromStdString(descriptor.name);
    return m_form.context().services.showMessage(
               &m_form,
               QStringLiteral("Are you sure you want to splice '") + m_outputName +
                   QLatin1Char('\''),
               QStringLiteral("Splice File"), MessageIcon::Information,
               MessageButtons::YesNo) == MessageAnswer::Yes;
}

void SpliceWindowHost::rebuildStarted(const core::Descriptor& descriptor)
{
    // A range of 0..0 would turn the bar into a busy indicator.
    m_form.PBTotal->setMaximum(std::max(descriptor.length, 1));
    // The counter starts at 0 and chunkStarted moves it on, for example from "0 of 12" to "1 of
    // 12".
    m_form.XLoopLabel->setText(QStringLiteral("0 of %1").arg(descriptor.chunkCount));
}

void SpliceWindowHost::chunkStarted(std::int64_t chunk, std::int64_t chunkCount)
{
    m_form.XLoopLabel->setText(QStringLiteral("%1 of %2").arg(chunk).arg(chunkCount));
}

bool SpliceWindowHost::yieldBeforeCopy()
{
    // Events that have queued up are handled here, between chunks. The result is always true, so
    // this step does not stop the run itself; that is left to continueAfterChunk.
    m_form.context().services.yieldToEventLoop();
    return true;
}

void SpliceWindowHost::chunkCopied(std::int64_t outputLength)
{
    m_form.PBCurrent->setValue(0);
    // An older, longer file at the output path must not overflow the bar.
    const int maximum = m_form.PBTotal->maximum();
    // QProgressBar ignores a value above its maximum, so the length is cut down instead: with a
    // maximum of 1000, a length of 1500 fills the bar. Taking the minimum before the cast also
    // keeps the value within int.
    m_form.PBTotal->setValue(static_cast<int>(std::min<std::int64_t>(outputLength, maximum)));
}

bool SpliceWindowHost::continueAfterChunk()
{
    // Without a click the first half is true and no question is asked. After a click the flag is
    // cleared and the question decides: Yes gives false and ends the run, while No lets it go on
    // until Cancel is clicked again.
    return !std::exchange(m_form.CancelRequested, false) || !askToCancel(m_form);
}

void SpliceWindowHost::chunkMissing(std::int64_t chunk, std::int64_t chunkCount,
                                    const core::Error& error)
{
    tell(QStringLiteral("Chunk %1 of %2 could not be found or read:").arg(chunk).arg(chunkCount) +
             kNewLine + QString::fromStdString(error.describe()) + kNewLine + kNewLine +
             QStringLiteral("The partly rebuilt file %1 has been left in the working directory.")
                 .arg(m_outputName),
         QStringLiteral("Error !"), true);
}

void SpliceWindowHost::writeFailed(const core::Error& error)
{
    tell(QStringLiteral("%1 could not be rebuilt:").arg(m_outputName) + kNewLine +
             QString::fromStdString(error.describe()),
         QStringLiteral("Error !"), true);
}

void SpliceWindowHost::verified(const core::Descriptor& descriptor)
{
    tell(QString::fromStdString(descriptor.name) + QStringLiteral(" has been verified as OK"),
         QStringLiteral("Finished the Puzzle !"), false);
}

void SpliceWindowHost::verificationFailed(const core::Descriptor& descriptor)
{
    tell(QString::fromStdString(descriptor.name) + QStringLiteral(" has failed the verification"),
         QStringLiteral("Error !"), true);
}

} // namespace quarvel::ui
