#pragma once

class QWidget;

namespace quarvel::ui {

struct AppContext;

// "Mail Logon" over the stored profile, at any time, to see and change the
// account; its Save stores what the user gave. An open session signs on
// anew when the details changed, so that the next messages go through
// them; a cancel leaves it closed, and the next message signs on again.
void editMailAccount(AppContext& context, QWidget* parent);

} // namespace quarvel::ui
