#pragma once

#include "mail/MailProfile.h"
#include "settings/SettingProblem.h"

namespace quarvel::settings {

class SettingsStore;

// The mail profile in the store's group "Mail": Server, Port, Security
// ("starttls", "tls", "none"), User, From, Password (protected, and kept
// only when the user asked to remember it) and CaFile. A port or security
// word that is not understood reads as its default, and a password the
// vault cannot open as empty, with the problem that names them.
Reading<mail::MailProfile> loadMailProfile(const SettingsStore& settings);
// Nothing stored of the password, the old one kept, when the vault cannot
// protect it: the problem says why.
std::optional<SettingProblem> saveMailProfile(SettingsStore& settings,
                                              const mail::MailProfile& profile);

} // namespace quarvel::settings
