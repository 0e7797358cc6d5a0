#pragma once

#include "UploadSettings.h"

namespace quarvel::ui {

class SettingsStore;

// The password of an anonymous login when none is stored: an e-mail
// address, as anonymous FTP servers ask for.
inline constexpr char kAnonymousFtpPassword[] = "quarvel@quarvel.example.com";

// The FTP settings as the upload reads them, at the moment of use, each with
// its own default: user "anonymous", the anonymous password while the key is
// absent (an empty stored password stays empty), security "tls".
ftp::UploadSettings readUploadSettings(const SettingsStore& store);

// Whether a links page follows an upload (HTMLlinks read as a number is 1).
bool linksPageWanted(const SettingsStore& store);

} // namespace quarvel::ui
