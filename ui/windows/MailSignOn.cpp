#include "ui/windows/MailSignOn.h"

#include "mail/MailSession.h"
#include "settings/MailProfileStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

core::Status signOnToMail(AppContext& context, QWidget* parent)
{
    mail::MailProfile profile = settings::loadMailProfile(context.settings);
    if (profile.server.empty() || profile.user.empty() || profile.password.empty()) {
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
    settings::saveMailProfile(context.settings, profile);
    return {};
}

} // namespace quarvel::ui
