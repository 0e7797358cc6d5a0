#pragma once

#include "ftp/UploadSettings.h"
#include "settings/ContactDetails.h"
#include "settings/SettingProblem.h"

namespace quarvel::settings {

class SettingsStore;

// The FTP settings as the upload reads them, at the moment of use, each with
// its own default: user "anonymous", kAnonymousFtpPassword while the key is
// absent (an empty stored password stays empty), security "tls". With the
// "Anonymous" box ticked the login is the anonymous one, whatever user and
// password are stored. A host or
// security word that is not understood, or a password the vault cannot open,
// comes back as the problem that names it; the upload must not go ahead.
Reading<ftp::UploadSettings> readUploadSettings(const SettingsStore& store);

// Whether a finished slice is uploaded (SliceToFTP read as a number is 1).
bool uploadWanted(const SettingsStore& store);

// Whether a links page follows an upload (HTMLlinks read as a number is 1).
bool linksPageWanted(const SettingsStore& store);

} // namespace quarvel::settings
