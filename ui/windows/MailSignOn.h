#pragma once

#include "mail/MailError.h"
#include "mail/MailProfile.h"
#include "settings/SettingProblem.h"

class QWidget;

namespace quarvel::ui {

struct AppContext;

// Signs the program's mail session on with the stored profile, asking
// through "Mail Logon" when the profile lacks the server, the user or the
// password. Ok, or on failure Cancelled when the user cancelled the logon
// dialog: see signOnToMailWith.
core::Status signOnToMail(AppContext& context, QWidget* parent);

// Signs the session on with profile, asking through "Mail Logon" first
// when askFirst. A refused or failed sign-on is no end: the dialog opens
// again with the server's reason for the user to correct it. What the user
// gives there is stored at once (the password only when it is to be
// remembered), so a sign-on that fails loses none of it. Ok, or Cancelled.
core::Status signOnToMailWith(AppContext& context, QWidget* parent, mail::MailProfile profile,
                              bool askFirst);

// The profile stored in group "Mail". A stored value that cannot be used
// is said (the problem is kept in the reading), and the default stands in
// its place for the user to confirm or correct.
settings::Reading<mail::MailProfile> readMailProfile(AppContext& context, QWidget* parent);

// Writes profile into group "Mail", the password through the vault; a vault
// that cannot protect it is reported, with a new key offered.
void storeMailProfile(AppContext& context, QWidget* parent, const mail::MailProfile& profile);

// Tries a logon with a profile on a connection of its own, closed at once.
core::Status testMailLogon(const AppContext& context, const mail::MailProfile& profile);

} // namespace quarvel::ui
