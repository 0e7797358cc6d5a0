#include "AppContext.h"
#include "MailSession.h"
#include "desktop/QtUiServices.h"
#include "settings/SettingsStore.h"
#include "windows/Form1.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevanta"));
    QApplication::setApplicationName(QStringLiteral("Quarvel"));

    quarvel::ui::QtUiServices services;
    quarvel::ui::SettingsStore settings;
    quarvel::mail::MailSession mailSession;
    // On Linux the folder comes from the resolved /proc/self/exe: started
    // through an installed bin/slice link, it is lib/quarvel/, where Mendrel
    // and Readme.txt lie.
    quarvel::ui::AppContext context{
        settings, services, QApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), mailSession};
    quarvel::ui::Form1 window(context);
    window.show();
    return QApplication::exec();
}
