#include "settings/MailProfileStore.h"

#include "settings/SettingsStore.h"

namespace quarvel::settings {
namespace {

const QString kGroup = QStringLiteral("Mail");

struct SecurityWord
{
    mail::MailSecurity security;
    const char* word;
};
constexpr SecurityWord kSecurityWords[] = {{mail::MailSecurity::StartTls, "starttls"},
                                           {mail::MailSecurity::Tls, "tls"},
                                           {mail::MailSecurity::None, "none"}};

std::string read(const SettingsStore& settings, const char* key)
{
    return settings.readInGroup(kGroup, QLatin1String(key), QString()).toStdString();
}

void write(SettingsStore& settings, const char* key, const std::string& text)
{
    settings.writeInGroup(kGroup, QLatin1String(key), QString::fromStdString(text));
}

} // namespace

mail::MailProfile loadMailProfile(const SettingsStore& settings)
{
    mail::MailProfile profile;
    profile.server = read(settings, "Server");
    const std::string security = read(settings, "Security");
    for (const SecurityWord& each : kSecurityWords)
        if (security == each.word)
            profile.security = each.security;
    bool isNumber = false;
    const int port = QString::fromStdString(read(settings, "Port")).trimmed().toInt(&isNumber);
    profile.port =
        isNumber && port >= 1 && port <= 65535 ? port : mail::defaultMailPort(profile.security);
    profile.user = read(settings, "User");
    profile.from = read(settings, "From");
    profile.password = read(settings, "Password");
    profile.rememberPassword = !profile.password.empty();
    profile.caFile = read(settings, "CaFile");
    return profile;
}

void saveMailProfile(SettingsStore& settings, const mail::MailProfile& profile)
{
    write(settings, "Server", profile.server);
    write(settings, "Port", std::to_string(profile.port));
    for (const SecurityWord& each : kSecurityWords)
        if (profile.security == each.security)
            write(settings, "Security", each.word);
    write(settings, "User", profile.user);
    write(settings, "From", profile.from);
    write(settings, "Password", profile.rememberPassword ? profile.password : std::string());
    write(settings, "CaFile", profile.caFile);
}

} // namespace quarvel::settings
