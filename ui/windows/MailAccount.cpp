/*
 * Opens the stored mail account for editing, stores what the user accepted, and signs an open
 * session on again only when the accepted profile differs from the one it uses.
 */
#include "ui/windows/MailAccount.h"

#include "mail/MailSession.h"
#include "ui/AppContext.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/MailSignOn.h"

namespace quarvel::ui {

void editMailAccount(AppContext& context, QWidget* parent)
{
    mail::MailProfile profile = readMailProfile(context, parent).value;
    const mail::MailSession& session = context.mailSession;
    // A password given for this run alone is not stored, but it is the one
    // in use.
    if (session.sessionId() != 0 && profile.password.empty())
        profile.password = session.profile().password;
    const MailLogonTest test = [&context](const mail::MailProfile& tried) {
        return testMailLogon(context, tried);
    };
    // Cancelling returns here, before anything is stored or the session is touched.
    if (!context.services.askMailLogon(parent, profile, test,
                                       {MailLogonPurpose::EditAccount, QString()}))
        return;
    storeMailProfile(context, parent, profile);
    // With no session open, saving starts no logon.
    if (session.sessionId() != 0 && profile != session.profile())
        (void)signOnToMailWith(context, parent, profile, false);
}

} // namespace quarvel::ui
