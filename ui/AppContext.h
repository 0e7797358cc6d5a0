#pragma once

#include <QString>

namespace quarvel::mail {
class MailSession;
}

namespace quarvel::settings {
class SettingsStore;
}

namespace quarvel::ui {

class UiServices;

// What every window of the main program shares: the store, the seam to the
// desktop, the folder the program runs from (Mendrel, Readme.txt, skins) and
// the user's data folder, which stands in where the program's cannot be
// written, and the mail session, which outlives the options dialog.
struct AppContext
{
    quarvel::settings::SettingsStore& settings;
    UiServices& services;
    QString programFolder;
    QString userDataFolder;
    mail::MailSession& mailSession;
};

} // namespace quarvel::ui
