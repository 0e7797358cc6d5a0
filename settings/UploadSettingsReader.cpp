/*
 * Turns stored keys into the values an upload works with, and into two yes-or-no choices; nothing
 * is kept between calls, so each call asks the store again.
 */
#include "settings/UploadSettingsReader.h"

#include "settings/SettingsStore.h"

namespace quarvel::settings {

Reading<ftp::UploadSettings> readUploadSettings(const SettingsStore& store)
{
    ftp::UploadSettings settings;
    FirstProblem problems;
    settings.host = problems.take(store.read(key::kFtpHost)).toStdString();
    settings.anonymous = store.read(key::kFtpAnonymous).isOne();
    // The stored password is not read at all for the anonymous login, so one the vault cannot open
    // raises no problem here.
    if (settings.anonymous) {
        settings.user = kAnonymousFtpUser;
        settings.password = kAnonymousFtpPassword;
    } else {
        settings.user = store.read(key::kFtpUserIdForUpload).toStdString();
        settings.password = problems.take(store.read(key::kFtpPasswordForUpload)).toStdString();
    }
    settings.remoteDirectory = store.read(key::kFtpRemoteDirectory).toStdString();
    settings.security = problems.take(store.read(key::kFtpSecurity));
    settings.hostKey = store.read(key::kFtpHostKey).toStdString();
    settings.caFile = store.read(key::kFtpCaFile).toStdString();
    // Settings come back even when a problem was met, so the caller has to look at the problem
    // before using them.
    return {settings, problems.problem()};
}

bool uploadWanted(const SettingsStore& store)
{
    return store.read(key::kSliceToFtp).isOne();
}

bool linksPageWanted(const SettingsStore& store)
{
    return store.read(key::kHtmlLinks).isOne();
}

} // namespace quarvel::settings
