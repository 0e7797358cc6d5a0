/*
 * Shows a slice run on the main window and carries the user's answers back to it. Each callback
 * either updates the bars and the counter, lets the event loop run, or puts up a message box whose
 * answer becomes the return value. The host keeps no progress of its own: the numbers arrive with
 * each call, and the cancel flag lives on the form. Texts that must outlast the run go to the
 * settings store when the request starts.
 */
#include "SliceWindowHost.h"

#include "CancelQuestion.h"
#include "Form1.h"
#include "MessageTexts.h"
#include "PathText.h"
#include "SettingValues.h"
#include "SettingsStore.h"
#include "UiServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>

namespace quarvel::ui {
namespace {

void showOnBar(QProgressBar* bar, std::int64_t maximum, std::int64_t value)
{
    // Lengths are below 2 GiB, so they fit the bar's int range.
    bar->setMaximum(static_cast<int>(maximum));
    // The range has to be set first, because QProgressBar ignores a value outside its current
    // range. With a maximum of 500, a value of 620 is shown as 500 and a negative one as 0.
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(value, 0, maximum)));
}

} // namespace

bool SliceWindowHost::confirmPurge(const std::string&)
{
    const QString text =
        QStringLiteral("The working directory that you have chosen already contains some files") +
        kNewLine + kNewLine +
        QStringLiteral(
            "If you continue, then all of the files in this directory will be deleted !");
    // Only Ok counts as consent; any other answer gives false.
    return m_form.context().services.showMessage(
               &m_form, text, QStringLiteral("Purge working directory"), MessageIcon::Exclamation,
               MessageButtons::OkCancel) == MessageAnswer::Ok;
}

void SliceWindowHost::requestStarted(const core::SlicePlan&)
{
    // Both values are stored as the text that stands in the boxes, without parsing.
    SettingsStore& settings = m_form.context().settings;
    settings.WriteSetting(QStringLiteral("Working Directory"), m_form.TxtWorkDirectory->text());
    settings.WriteSetting(QStringLiteral("Slice Size"), m_form.Text2->text());
}

void SliceWindowHost::showProgress(const core::SliceProgress& progress)
{
    showOnBar(m_form.PBTotal, progress.totalMax, progress.totalValue);
    showOnBar(m_form.PBCurrent, progress.chunkMax, progress.chunkValue);
    // The counter moves only once copying has begun.
    if (progress.chunk > 0) {
        // For chunk 3 of 12 this shows "3 of 12"; while chunk is 0 the label keeps its previous
        // text.
        m_form.XLoopLabel->setText(formatCount(progress.chunk) + QStringLiteral(" of ") +
                                   formatCount(progress.chunkCount));
    }
}

void SliceWindowHost::yield()
{
    m_form.context().services.yieldToEventLoop();
}

bool SliceWindowHost::takeCancelRequest()
{
    // Reads and clears the flag in one step, so one click on Cancel is reported once and not again
    // at the next poll.
    return std::exchange(m_form.CancelRequested, false);
}

bool SliceWindowHost::confirmCancel()
{
    return askToCancel(m_form);
}

bool SliceWindowHost::retryAfterDiskFull(const core::Error&)
{
    // Returns true only for Retry on a removable medium. On any other medium the box merely
    // informs, and the answer is false whatever closes it.
    UiServices& services = m_form.context().services;
    const QString title = QStringLiteral("Disk Full");
    // A removable medium can be swapped for an empty one; a fixed disk cannot.
    if (services.isOnRemovableMedium(m_form.TxtWorkDirectory->text())) {
        const QString text = QStringLiteral("The disk is full!") + kNewLine +
                             QStringLiteral("Please insert another disk");
        return services.showMessage(&m_form, text, title, MessageIcon::Critical,
                                    MessageButtons::RetryCancel) == MessageAnswer::Retry;
    }
    services.showMessage(&m_form, QStringLiteral("The disk is full!"), title, MessageIcon::Critical,
                         MessageButtons::Ok);
    return false;
}

void SliceWindowHost::reportFailure(core::SliceFailure failure, const core::Error& error)
{
    QString text;
    // The default title; only the over-buffering case replaces it.
    QString title = QStringLiteral("Error Handler");
    switch (failure) {
    case core::SliceFailure::DiskFull:
        return; // the disk-full question has said it
    case core::SliceFailure::FileNotFound:
        // The path in the error is in native form, so it is converted before it is shown.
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
    m_form.context().services.showMessage(&m_form, text, title, MessageIcon::Critical,
                                          MessageButtons::Ok);
}

void SliceWindowHost::finished(const core::SlicePlan& plan)
{
    AppContext& context = m_form.context();
    QString text = QStringLiteral("Finished Slicing ") + fromNativePath(plan.sourcePath);
    // A missing setting reads as 0, and the upload sentence is added only when the stored number
    // is exactly 1.
    if (toNumber(context.settings.ReadSetting(QStringLiteral("SliceToFTP"), 0), 0) == 1) {
        text += kNewLine + kNewLine +
                QStringLiteral("Click OK to begin uploading the sections to the FTP server");
    }
    context.services.showMessage(&m_form, text, QStringLiteral("Finished"),
                                 MessageIcon::Information, MessageButtons::Ok);
}

} // namespace quarvel::ui
