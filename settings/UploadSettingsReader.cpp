#include "settings/UploadSettingsReader.h"

#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"

namespace quarvel::settings {
namespace {

std::string read(const SettingsStore& store, const char* key, const char* defaultText)
{
    return store.ReadSetting(QString::fromLatin1(key), defaultText).toStdString();
}

} // namespace

ftp::UploadSettings readUploadSettings(const SettingsStore& store)
{
    ftp::UploadSettings settings;
    settings.host = read(store, "FTPhost", "");
    settings.user = read(store, "FTPuserID", "anonymous");
    settings.password = read(store, "FTPpassword", kAnonymousFtpPassword);
    settings.remoteDirectory = read(store, "FTPremotedirectory", "");
    settings.security = read(store, "FTPsecurity", "tls");
    settings.hostKey = read(store, "FTPhostkey", "");
    settings.caFile = read(store, "FTPcafile", "");
    return settings;
}

bool uploadWanted(const SettingsStore& store)
{
    return toNumber(store.ReadSetting(QStringLiteral("SliceToFTP"), 0), 0) == 1;
}

bool linksPageWanted(const SettingsStore& store)
{
    return toNumber(store.ReadSetting(QStringLiteral("HTMLlinks"), 0), 0) == 1;
}

} // namespace quarvel::settings
