/*
 * Decides, before a slice run goes ahead, whether its chunks are to be mailed and whether that can
 * work. The mail mode comes first, then the sign-on, the recipient, the run's connection and the
 * server's size limit. The connection needs the signed-on profile and the recipient, and the size
 * check needs the open connection, so the order matters. The first step that fails ends the run,
 * and the helpers put its reason in a message box, which leaves the caller no error to show.
 */
#include "ui/commands/SliceMailPreparation.h"

#include "mail/AddressBook.h"
#include "mail/MailSession.h"
#include "mail/RunSizeCheck.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "settings/SliceMailPreparation.h"
#include "ui/AppContext.h"
#include "ui/commands/RunWindow.h"
#include "ui/commands/SliceMailStage.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/MailSignOn.h"

namespace quarvel::ui {
namespace {

void refuse(RunWindow& window, const QString& text, const QString& title)
{
    window.context().services.showMessage(window.dialogParent(), text, title, MessageIcon::Critical,
                                          MessageButtons::Ok);
}

void refuseMail(RunWindow& window, const std::string& reason)
{
    refuse(window,
           QStringLiteral("The chunks cannot be mailed:") + kNewLine +
               QString::fromStdString(reason),
           QStringLiteral("Mail Error"));
}

// The recipient as the address book or the address itself gives it.
std::optional<std::string> resolvedRecipient(RunWindow& window)
{
    AppContext& context = window.context();
    const QString typed = context.settings.read(settings::key::kEmailAddress);
    mail::AddressBook book(
        toNativePath(context.userDataFolder + QStringLiteral("/addressbook.vcf")));
    (void)book.load(); // an unreadable book leaves plain addresses working
    // Reads the recipient as it stands in the settings and resolves it against the contacts loaded
    // above. Since a failed load is ignored, the contacts may lack a name that the user expects to
    // work, and the resolution then decides alone.
    const mail::RecipientResolution resolution =
        mail::resolveRecipient(book.contacts(), typed.toStdString());
    // The reason is shown here, so a caller that gets nothing back only has to stop.
    if (!resolution.recipient) {
        refuseMail(window, resolution.error);
        return std::nullopt;
    }
    return resolution.recipient->address;
}

// A chunk size or a rebuild kit that the server's limit cannot pass is
// refused now, rather than after the chunks before it were mailed.
void refuseOversizedRun(RunWindow& window, const mail::RunSizeCheck& check,
                        const core::SlicePlan& plan)
{
    const QString limitText = QStringLiteral("The mail server takes messages of at most %1 bytes")
                                  .arg(settings::formatCount(check.limit));
    // One box is shown even when both limits are broken: the chunk size comes first, and the
    // additional files are named only when the chunks fit.
    if (!check.chunksFit) {
        // A largest slice of zero or less means that no smaller size would help, so the advice
        // turns to another server. With a largest slice of 500, the user is told to select at most
        // 500 bytes.
        const QString advice =
            check.largestSlice > 0
                ? QStringLiteral("Please select a slice size of at most %1 bytes and retry")
                      .arg(settings::formatCount(check.largestSlice))
                : QStringLiteral("No chunk fits: please choose another mail server");
        refuse(window,
               limitText +
                   QStringLiteral(", too few for a chunk of %1 bytes in a message")
                       .arg(settings::formatCount(plan.sliceSize)) +
                   kNewLine + advice,
               QStringLiteral("Slice Error"));
        return;
    }
    refuse(window,
           limitText +
               QStringLiteral(", too few for the additional files (about %1 bytes in a "
                              "message)")
                   .arg(settings::formatCount(check.kitMessageBytes)) +
               kNewLine + QStringLiteral("Please choose another mail server"),
           QStringLiteral("Slice Error"));
}

} // namespace

std::optional<std::unique_ptr<SliceMailStage>> prepareSliceMailing(RunWindow& window,
                                                                   const core::SlicePlan& plan)
{
    AppContext& context = window.context();
    const settings::SettingsStore& settings = context.settings;
    const mail::MailMode mode =
        mail::mailMode(settings.read(settings::key::kSliceToEmail).text().toStdString(),
                       settings.read(settings::key::kEmailImmediately).text().toStdString(),
                       settings.read(settings::key::kShowAllEmails));
    // This is a filled optional that holds a null pointer, and it lets the run go on without mail.
    // An empty optional would end the run instead.
    if (mode == mail::MailMode::Off)
        return std::unique_ptr<SliceMailStage>();

    // A failed sign-on has already been shown in "Mail Logon"; only the
    // user's cancel comes back.
    if (context.mailSession.sessionId() == 0 && !signOnToMail(context, window.dialogParent()))
        return std::nullopt;
    std::optional<std::string> to = resolvedRecipient(window);
    if (!to)
        return std::nullopt;
    // The profile is taken from the session only now, after the sign-on above has had its chance
    // to run.
    auto stage = std::make_unique<SliceMailStage>(
        window,
        settings::prepareSliceMail(settings, mode, std::move(*to), plan,
                                   toNativePath(context.programFolder)),
        context.mailSession.profile());
    if (const auto opened = stage->open(); !opened) {
        // A cancel is the user's own choice and needs no box, but any other error is shown.
        if (opened.error().kind != core::ErrorKind::Cancelled)
            refuseMail(window, opened.error().describe());
        return std::nullopt;
    }
    // The limit is the one the connection announced, so this check has to follow open(). When it
    // refuses, the return also destroys the stage, which is still owned here.
    if (const auto refusal = mail::runSizeRefusal(stage->sizeLimit(), stage->profile().from,
                                                  stage->request(), plan)) {
        refuseOversizedRun(window, *refusal, plan);
        return std::nullopt;
    }
    return stage;
}

} // namespace quarvel::ui
