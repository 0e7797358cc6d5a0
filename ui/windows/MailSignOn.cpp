#include "ui/windows/MailSignOn.h"

#include "mail/MailSession.h"
#include "settings/MailProfileStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/SettingProblemReport.h"

namespace quarvel::ui {
namespace {

const QString kTitle = QStringLiteral("Mail Logon");

} // namespace

core::Status signOnToMail(AppContext& context, QWidget* parent)
{
    const settings::Reading<mail::MailProfile> stored = settings::loadMailProfile(context.settings);
    mail::MailProfile profile = stored.value;
    // A stored value that cannot be used is said, and the logon shows the
    // default in its place for the user to confirm or correct.
    if (stored.problem)
        (void)reportSettingProblem(context, parent, *stored.problem, kTitle);
    if (stored.problem || profile.server.empty() || profile.user.empty() ||
        profile.password.empty()) {
        // The test connection is closed again at once.
        const mail::MailLimits limits = context.mailSession.limits();
        const MailLogonTest test = [limits](const mail::MailProfile& tried) {
            return mail::MailSession(limits).signOn(tried);
        };
        if (!context.services.askMailLogon(parent, profile, test))
            return core::Error::cancelled("The mail logon was cancelled.");
    }
    if (auto signedOn = context.mailSession.signOn(profile); !signedOn)
        return signedOn;
    if (const auto problem = settings::saveMailProfile(context.settings, profile)) {
        if (reportSettingProblem(context, parent, *problem, kTitle))
            if (const auto again = settings::saveMailProfile(context.settings, profile))
                (void)reportSettingProblem(context, parent, *again, kTitle);
    }
    return {};
}

} // namespace quarvel::ui
