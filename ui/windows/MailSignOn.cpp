/*
 * Reads, stores and tests the mail profile and signs the program's session on with it.
 * signOnToMail decides from the stored profile whether the user must be asked first, and
 * signOnToMailWith then repeats asking, storing and signing on until it works or the user cancels.
 */
#include "ui/windows/MailSignOn.h"

#include "mail/MailSession.h"
#include "settings/MailProfileStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/MailErrorText.h"
#include "ui/windows/SettingProblemReport.h"

namespace quarvel::ui {
namespace {

const QString kTitle = QStringLiteral("Mail Logon");

} // namespace

core::Status signOnToMail(AppContext& context, QWidget* parent)
{
    const settings::Reading<mail::MailProfile> stored = readMailProfile(context, parent);
    const mail::MailProfile& profile = stored.value;
    // A stored problem asks even when the three texts are there, as a default may stand in for
    // another value.
    const bool incomplete = stored.problem || profile.server.empty() || profile.user.empty() ||
                            profile.password.empty();
    return signOnToMailWith(context, parent, profile, incomplete);
}

core::Status signOnToMailWith(AppContext& context, QWidget* parent, mail::MailProfile profile,
                              bool askFirst)
{
    const MailLogonTest test = [&context](const mail::MailProfile& tried) {
        return testMailLogon(context, tried);
    };
    MailLogonRequest request;
    bool ask = askFirst;
    // Without askFirst the first round goes straight to signOn; each failure sets the reason and
    // ask, so later rounds open the dialog with the profile as last given.
    for (;;) {
        if (ask) {
            if (!context.services.askMailLogon(parent, profile, test, request))
                return core::Error::cancelled("The mail logon was cancelled.");
            storeMailProfile(context, parent, profile);
        }
        const core::Status signedOn = context.mailSession.signOn(profile);
        if (signedOn)
            return signedOn;
        request.reason = numberedMailError(signedOn.error());
        ask = true;
    }
}

settings::Reading<mail::MailProfile> readMailProfile(AppContext& context, QWidget* parent)
{
    settings::Reading<mail::MailProfile> stored = settings::loadMailProfile(context.settings);
    if (stored.problem)
        (void)reportSettingProblem(context, parent, *stored.problem, kTitle);
    return stored;
}

void storeMailProfile(AppContext& context, QWidget* parent, const mail::MailProfile& profile)
{
    if (const auto problem = settings::saveMailProfile(context.settings, profile)) {
        // Saving gets a second try only after a new key was made; a second failure is just
        // reported.
        if (reportSettingProblem(context, parent, *problem, kTitle))
            if (const auto again = settings::saveMailProfile(context.settings, profile))
                (void)reportSettingProblem(context, parent, *again, kTitle);
    }
}

core::Status testMailLogon(const AppContext& context, const mail::MailProfile& profile)
{
    // A temporary session with the same limits leaves the program's own session untouched.
    return mail::MailSession(context.mailSession.limits()).signOn(profile);
}

} // namespace quarvel::ui
