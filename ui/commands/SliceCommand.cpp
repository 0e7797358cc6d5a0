/*
 * Carries out the slice command from the request on the window to the upload. SliceFile claims the
 * run, and askForPlan turns the request into a plan through a chain of checks and questions, each
 * of which can end it. The mailing is prepared next, and only then does the slicing start, with
 * the controls locked and SliceWindowHost between the run and the window. An upload follows a
 * finished run, once the window is free again. Every way out after a successful beginRun passes
 * through endRun.
 */
#include "ui/commands/SliceCommand.h"

#include "mail/MailSession.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "settings/Trash.h"
#include "settings/UploadSettingsReader.h"
#include "ui/AppContext.h"
#include "ui/commands/RunWindow.h"
#include "ui/commands/SliceMailPreparation.h"
#include "ui/commands/SliceMailStage.h"
#include "ui/commands/SliceWindowHost.h"
#include "ui/commands/WorkingDirectory.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"
#include "ui/upload/FtpUpload.h"
#include "ui/upload/UploadChunks.h"

#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/RoomCheck.h"
#include "core/SlicePlan.h"
#include "core/WindowsNames.h"
#include "core/isal/IsalAccumulator.h"

#include <QFileInfo>

#include <optional>
#include <variant>

namespace quarvel::ui {
namespace {

// What a message box needs to turn a request down, so that the functions that word a refusal need
// not show it.
struct Refusal
{
    QString text;
    QString title;
};

// Why Mendrel.exe, which travels with every set, could not rebuild the file.
QString windowsNameProblem(const QString& sourcePath)
{
    // The rule is checked against the bare file name, without its folders. If no rule is broken,
    // the sentence simply ends after the colon.
    return QStringLiteral("The file you have selected cannot be rebuilt on Windows under its "
                          "name: ") +
           QString::fromStdString(
               core::brokenWindowsNameRule(toNativePath(QFileInfo(sourcePath).fileName()))
                   .value_or(std::string()));
}

// Words each planning problem for the user. The switch has no default: the working-directory case
// breaks out to the return at the end, and so would a value not listed here. A new problem
// therefore needs its own case, or it gets that text.
Refusal refusalFor(const core::PlanRefusal& refused, const QString& sourcePath)
{
    const QString sliceError = QStringLiteral("Slice Error");
    switch (refused.problem) {
    case core::PlanProblem::NoSource:
        return {QStringLiteral("Please select a file to slice"), QStringLiteral("Error !")};
    case core::PlanProblem::SourceMissing:
        return {QStringLiteral("The file you have selected does not exist !"),
                QStringLiteral("Error !")};
    case core::PlanProblem::SizeNotPositive:
        return {QStringLiteral("The slice size must be a whole number of bytes, 1 or more") +
                    kNewLine + QStringLiteral("Please select a new slice size and retry"),
                sliceError};
    case core::PlanProblem::SizeTooLarge:
        return {QStringLiteral("The slice size you have chosen is bigger than the size of the "
                               "file you have selected") +
                    kNewLine + QStringLiteral("Please select a new slice size and retry"),
                sliceError};
    case core::PlanProblem::TooManyChunks:
        // The counts come with the refusal, so the text names the very limit that the planner
        // applied.
        return {QStringLiteral("This slice size would make %1 chunks, but a chunk set holds at "
                               "most %2")
                        .arg(settings::formatCount(refused.chunkCount),
                             settings::formatCount(refused.chunkLimit)) +
                    kNewLine + QStringLiteral("Please select a larger slice size and retry"),
                sliceError};
    case core::PlanProblem::NameTooLong:
        return {QStringLiteral("The name of the file you have selected is too long for a chunk "
                               "set: it may hold at most 62 bytes"),
                sliceError};
    case core::PlanProblem::NameNotAllowed:
        return {QStringLiteral("The file you have selected cannot be sliced under its name: ") +
                    QString::fromStdString(
                        core::brokenWrittenNameRule(toNativePath(QFileInfo(sourcePath).fileName()))
                            .value_or(std::string())) +
                    kNewLine + QStringLiteral("Please rename it and retry"),
                sliceError};
    case core::PlanProblem::NameNotOnWindows:
        return {windowsNameProblem(sourcePath) + kNewLine +
                    QStringLiteral("Please rename it and retry"),
                sliceError};
    case core::PlanProblem::SourceInWorkDir:
        break;
    }
    return {QStringLiteral("The file you have selected lies in the working directory, whose "
                           "files are deleted before slicing") +
                kNewLine + QStringLiteral("Please choose another working directory"),
            sliceError};
}

// " and email to ..." and " and FTP upload to ...", from the stored options.
QString distributionPhrases(const settings::SettingsStore& settings)
{
    // Each phrase starts with a space because it is put straight behind the question's text. With
    // upload wanted, a host "alpha" and a folder "in" give " and FTP upload to alpha/in/"; without
    // a folder the phrase ends at the host. With neither option on, the result is empty.
    QString phrases;
    if (settings.read(settings::key::kSliceToEmail).isNotZero())
        phrases += QStringLiteral(" and email to ") + settings.read(settings::key::kEmailAddress);
    if (settings::uploadWanted(settings)) {
        // A host that cannot be used shows as the unknown one; the upload names it.
        const QString host = settings.read(settings::key::kFtpHostInConfirmation).value;
        const QString folder = settings.read(settings::key::kFtpRemoteDirectory);
        phrases += QStringLiteral(" and FTP upload to ") + host;
        if (!folder.isEmpty())
            phrases += QLatin1Char('/') + folder + QLatin1Char('/');
    }
    return phrases;
}

// A count of bytes that may be 0, which the count format leaves empty.
QString bytesText(std::int64_t bytes)
{
    return bytes == 0 ? QStringLiteral("0") : settings::formatCount(bytes);
}

Refusal roomRefusal(const core::RoomCheck& room)
{
    // The available amount goes through bytesText because a full disk can leave 0 bytes free, and
    // the number would otherwise be missing from the sentence.
    return {QStringLiteral("There is not enough room in the working directory for this chunk "
                           "set: it needs %1 Bytes, and %2 Bytes are free")
                    .arg(settings::formatCount(room.needed), bytesText(room.available)) +
                kNewLine +
                QStringLiteral("Please make room there or choose another working directory"),
            QStringLiteral("Slice Error")};
}

QString roomLine(const core::RoomCheck& room)
{
    return QStringLiteral("The chunk set needs %1 Bytes of the %2 Bytes free in the working "
                          "directory")
        .arg(settings::formatCount(room.needed), bytesText(room.available));
}

QString splicerPath(const AppContext& context)
{
    // The room check and the run both take the path from here, so the file that is weighed is the
    // one handed to the run.
    return context.programFolder + QStringLiteral("/Mendrel");
}

QString confirmationText(const core::SlicePlan& plan, const QString& sizeText,
                         const QString& phrases)
{
    // With 2 full chunks of size 1000 and a remainder of 500, the text offers 2 chunks of 1000
    // Bytes and 1 chunk of 500 Bytes. A remainder of 0 leaves out the second part. sizeText is
    // shown as it stands, so it should be the tidied text of the size box.
    QString text = QStringLiteral("Slice '") + fromNativePath(plan.sourceName) +
                   QStringLiteral("' into ") + settings::formatCount(plan.fullChunks) +
                   QStringLiteral(" chunks of ") + sizeText + QStringLiteral(" Bytes");
    if (plan.remainder != 0) {
        text += QStringLiteral(", and 1 chunk of ") + settings::formatCount(plan.remainder) +
                QStringLiteral(" Bytes");
    }
    if (plan.recovery) {
        // Recovery chunks are stated at the full slice size, whatever the remainder is. The second
        // argument adds the plural "s" for every count but 1.
        const std::int64_t count = plan.recovery->recoveryCount();
        text += kNewLine + QStringLiteral("With %1 recovery chunk%2 of %3 Bytes, from which lost "
                                          "chunks are rebuilt")
                               .arg(settings::formatCount(count),
                                    count == 1 ? QString() : QStringLiteral("s"),
                                    settings::formatCount(plan.sliceSize));
    }
    return text + phrases;
}

// Tidies the window's request and returns the size taken from the size box.
std::optional<std::int64_t> normaliseRequest(RunWindow& window)
{
    // Runs before the plan is made, since the plan uses the working directory settled here. Text
    // that is no whole number gives no size; the box then keeps what was typed, so the user can
    // correct it.
    const std::optional<std::int64_t> size = settings::parseWholeNumber(window.sliceSizeText());
    if (size && window.sliceSizeIsCustom())
        window.rememberCustomSize(*size);
    settleWorkingDirectory(window);
    // The result is dropped on purpose: a click left over from before this request must not cancel
    // the new run.
    window.takeCancelRequest();
    if (size)
        window.setSliceSizeText(settings::formatCount(*size));
    return size;
}

// A name Mendrel.exe could not rebuild: the set may carry a safe one instead,
// if the user wants that. The name asked for, or empty.
std::string askForWindowsSafeName(RunWindow& window, const QString& sourcePath)
{
    // The suggestion is made from the file name alone and shown in the question, so the user
    // agrees to the exact name.
    const std::string safe = core::windowsSafeName(toNativePath(QFileInfo(sourcePath).fileName()));
    const QString text =
        windowsNameProblem(sourcePath) + kNewLine + kNewLine +
        QStringLiteral("Slice it under the name '") + fromNativePath(safe) +
        QStringLiteral("' instead? The chunks are the same; only the rebuilt file's name "
                       "differs.");
    const MessageAnswer answer = window.context().services.showMessage(
        window.dialogParent(), text, QStringLiteral("Slice Info"), MessageIcon::Question,
        MessageButtons::YesNo);
    // Empty stands for No, and askForPlan then ends the request without a further message.
    return answer == MessageAnswer::Yes ? safe : std::string();
}

// The recovery chunks the settings ask for, laid out over the plan's chunks;
// false, with the reason shown, when the set cannot carry them.
bool addRecovery(RunWindow& window, core::SlicePlan& plan)
{
    // Changes the plan only on success. It needs the plan's final chunk count, so it has to come
    // after any planning under another name.
    AppContext& context = window.context();
    const int percent = context.settings.read(settings::key::kRecoveryPercent).value;
    // At 0 percent the plan is left as it is, and the set goes without recovery chunks.
    if (percent == 0)
        return true;
    auto layout =
        core::layOutRecovery(plan.chunkCount, {core::RecoveryRequest::Kind::Percent, percent});
    if (!layout) {
        context.services.showMessage(
            window.dialogParent(),
            QStringLiteral("%1 % recovery chunks cannot be written: ").arg(percent) +
                QString::fromStdString(layout.error().reason),
            QStringLiteral("Slice Error"), MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    plan.recovery = std::move(layout.value());
    return true;
}

// The checked and confirmed plan, or nothing when the request ends here.
std::optional<core::SlicePlan> askForPlan(RunWindow& window)
{
    // The order matters: the request is tidied, planned, given its recovery chunks, weighed
    // against the free room and confirmed, and the server login is tried last. None of these steps
    // slices anything, so an empty result ends the request before the run has begun.
    AppContext& context = window.context();
    const std::optional<std::int64_t> size = normaliseRequest(window);
    const QString phrases = distributionPhrases(context.settings);
    const QString sourcePath = window.sourcePath();

    // Planning may be needed twice, and the two attempts differ only in the name of the set. A
    // size that could not be read goes in as 0, leaving the planner to judge it.
    const auto planUnder = [&](const std::string& setName) {
        return core::makeSlicePlan(toNativePath(sourcePath),
                                   toNativePath(window.workingDirectory()), size.value_or(0),
                                   setName);
    };
    auto planned = planUnder({});
    // This one refusal can be answered with another name, so it is dealt with before the general
    // handling below.
    if (const auto* refused = std::get_if<core::PlanRefusal>(&planned);
        refused && refused->problem == core::PlanProblem::NameNotOnWindows) {
        const std::string safe = askForWindowsSafeName(window, sourcePath);
        if (safe.empty())
            return std::nullopt;
        // The second attempt can be refused too, for whatever reason; the next check covers both
        // attempts.
        planned = planUnder(safe);
    }
    if (const auto* refused = std::get_if<core::PlanRefusal>(&planned)) {
        const Refusal refusal = refusalFor(*refused, sourcePath);
        context.services.showMessage(window.dialogParent(), refusal.text, refusal.title,
                                     MessageIcon::Critical, MessageButtons::Ok);
        return std::nullopt;
    }
    // A refusal has returned above, so the variant holds a plan here. The reference points into
    // it, and addRecovery therefore changes the plan that is returned.
    auto& plan = std::get<core::SlicePlan>(planned);
    if (!addRecovery(window, plan))
        return std::nullopt;
    // Worded after addRecovery, so that the question mentions the recovery chunks.
    QString question = confirmationText(plan, window.sliceSizeText(), phrases);
    // Weighed before anything is purged: a set that cannot fit is not begun.
    const bool purgeDeletes = !settings::trashFor(plan.workDir);
    // purgeDeletes is true when trashFor gives nothing for the working directory. If checkRoom has
    // no result, the request is not refused; the question just goes without the line about room.
    if (const auto room =
            core::checkRoom(plan, toNativePath(splicerPath(context)), purgeDeletes,
                            context.settings.read(settings::key::kKitPrograms).value)) {
        if (!room->enough()) {
            const Refusal refusal = roomRefusal(*room);
            context.services.showMessage(window.dialogParent(), refusal.text, refusal.title,
                                         MessageIcon::Critical, MessageButtons::Ok);
            return std::nullopt;
        }
        question += kNewLine + roomLine(*room);
    }
    // Whatever is not Yes ends the request without another message, as the user has made the
    // choice.
    const MessageAnswer answer =
        context.services.showMessage(window.dialogParent(), question, QStringLiteral("Slice Info"),
                                     MessageIcon::Information, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        return std::nullopt;
    // Like the mail server's sign-on: a wrong password or an unreachable
    // server is said before anything is purged or written.
    if (settings::uploadWanted(context.settings) &&
        !FtpUpload(context, window.dialogParent(), window.workingDirectory(), sourcePath)
             .loginWorks())
        return std::nullopt;
    return plan;
}

} // namespace

void SliceFile(RunWindow& window)
{
    // Returns without endRun, because the run under way belongs to another call and must not be
    // ended from here.
    if (!window.beginRun())
        return;
    const std::optional<core::SlicePlan> plan = askForPlan(window);
    // No plan and a mailing that could not be prepared both leave mailStage empty, so one exit
    // serves the two. The mailing is prepared only for a confirmed plan.
    auto mailStage = plan ? prepareSliceMailing(window, *plan) : std::nullopt;
    if (!mailStage) {
        window.endRun();
        return;
    }

    // Locked only now, after the questions, and unlocked as soon as runSlice returns.
    window.LockControls(true);
    window.resetProgress();
    // The host gets a bare pointer while mailStage keeps the object, so mailStage has to stay
    // alive until the run is over.
    SliceWindowHost host(window, mailStage->get());
    const core::SliceOutcome outcome = core::runSlice(
        *plan, host, toNativePath(splicerPath(window.context())),
        window.context().settings.read(settings::key::kKitPrograms).value, core::isalAccumulator);
    // Only a cancelled run puts the bars and the counter back to zero; after other outcomes they
    // stay where the run left them.
    if (outcome == core::SliceOutcome::Cancelled) {
        window.resetProgress();
        window.showChunkCounter(QStringLiteral("0 of 0"));
    }
    window.LockControls(false);
    // The run ends before the upload starts, so the upload does not hold the run claimed. The
    // watcher passed below can finish it afterwards.
    window.endRun();
    AppContext& context = window.context();
    // Cancelled and failed runs are not uploaded. The setting is read again here rather than
    // carried over from the confirmation.
    if (outcome == core::SliceOutcome::Finished && settings::uploadWanted(context.settings))
        UploadChunks(context, window.dialogParent(), window.workingDirectory(),
                     fromNativePath(plan->sourcePath), window.uploadWatcher());
}

} // namespace quarvel::ui
