#pragma once

#include "mail/MailError.h"

#include <optional>

class QWidget;

namespace quarvel::ui {

struct AppContext;

// Signs the program's mail session on with the stored profile, asking
// through "Mail Logon" when the profile lacks the server, the user or the
// password. The profile is stored only after a successful logon. Nothing
// on success; kMailCancelled when the user cancelled the logon dialog.
std::optional<mail::MailError> signOnToMail(AppContext& context, QWidget* parent);

} // namespace quarvel::ui
