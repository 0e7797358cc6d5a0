/*
 * Reports a setting problem in one of two ways. An unreadable value is only told; any other cause
 * is taken as a vault key that cannot be used, and the user may replace the key. The result is
 * true only after a new key was made, which tells storeMailProfile to write the profile again.
 */
#include "ui/windows/SettingProblemReport.h"

#include "settings/SettingsStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

bool reportSettingProblem(AppContext& context, QWidget* parent,
                          const settings::SettingProblem& problem, const QString& title)
{
    UiServices& services = context.services;
    if (problem.cause == settings::SettingProblem::Cause::UnreadableValue) {
        services.showMessage(parent,
                             QStringLiteral("A stored setting cannot be used:") + kNewLine +
                                 problem.describe() + kNewLine +
                                 QStringLiteral("Please set it again in the options"),
                             title, MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    const QString question =
        QStringLiteral("The key that protects the saved passwords cannot be used:") + kNewLine +
        problem.describe() + kNewLine + kNewLine +
        QStringLiteral("Make a new key? The saved FTP and mail passwords are then forgotten and "
                       "must be typed again.");
    // Any answer but Yes keeps the key as it is, since replacing it costs the user the saved
    // passwords.
    if (services.showMessage(parent, question, title, MessageIcon::Exclamation,
                             MessageButtons::YesNo) != MessageAnswer::Yes)
        return false;
    if (const auto failed = context.settings.makeNewVaultKey()) {
        services.showMessage(
            parent, QStringLiteral("No new key could be made:") + kNewLine + failed->describe(),
            title, MessageIcon::Critical, MessageButtons::Ok);
        return false;
    }
    return true;
}

} // namespace quarvel::ui
