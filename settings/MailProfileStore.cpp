/*
 * Moves a mail profile between the settings store and memory, one key per field. Loading goes on
 * past a value that cannot be used and hands back the first problem beside the profile; saving
 * writes the plain fields before the protected password.
 */
#include "settings/MailProfileStore.h"

#include "settings/SettingsStore.h"

namespace quarvel::settings {

Reading<mail::MailProfile> loadMailProfile(const SettingsStore& settings)
{
    mail::MailProfile profile;
    FirstProblem problems;
    profile.server = settings.read(key::kMailServer).toStdString();
    // Read before the port, whose default depends on it. The order of the take calls also decides
    // which problem is reported: security, then port, then password.
    profile.security = problems.take(settings.read(key::kMailSecurity));
    const int port = problems.take(settings.read(key::kMailPort));
    // Zero means no port of its own was stored.
    profile.port = port != 0 ? port : mail::defaultMailPort(profile.security);
    profile.user = settings.read(key::kMailUser).toStdString();
    profile.from = settings.read(key::kMailFrom).toStdString();
    profile.password = problems.take(settings.read(key::kMailPassword)).toStdString();
    profile.rememberPassword = !profile.password.empty();
    profile.caFile = settings.read(key::kMailCaFile).toStdString();
    return {profile, problems.problem()};
}

std::optional<SettingProblem> saveMailProfile(SettingsStore& settings,
                                              const mail::MailProfile& profile)
{
    settings.write(key::kMailServer, QString::fromStdString(profile.server));
    settings.write(key::kMailPort, profile.port);
    settings.write(key::kMailSecurity, profile.security);
    settings.write(key::kMailUser, QString::fromStdString(profile.user));
    settings.write(key::kMailFrom, QString::fromStdString(profile.from));
    settings.write(key::kMailCaFile, QString::fromStdString(profile.caFile));
    // Without the wish to remember, an empty secret is written in place of the password.
    return settings.writeSecret(
        key::kMailPassword,
        QString::fromStdString(profile.rememberPassword ? profile.password : std::string()));
}

} // namespace quarvel::settings
