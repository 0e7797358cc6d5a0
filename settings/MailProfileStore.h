#pragma once

#include "mail/MailProfile.h"

namespace quarvel::settings {

class SettingsStore;

// The mail profile in the store's group "Mail": Server, Port, Security
// ("starttls", "tls", "none"), User, From, Password (protected, and kept
// only when the user asked to remember it) and CaFile. A value that makes
// no sense (a port of 0, an unknown security word) reads as its default.
mail::MailProfile loadMailProfile(const SettingsStore& settings);
void saveMailProfile(SettingsStore& settings, const mail::MailProfile& profile);

} // namespace quarvel::settings
