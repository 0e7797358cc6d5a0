#pragma once

#include "mail/MailError.h"

class QWidget;

namespace quarvel::ui {

struct AppContext;

// Signs the program's mail session on with the stored profile, asking
// through "Mail Logon" when the profile lacks the server, the user or the
// password. The profile is stored only after a successful logon. Ok, or
// on failure Cancelled when the user cancelled the logon dialog.
core::Status signOnToMail(AppContext& context, QWidget* parent);

} // namespace quarvel::ui
