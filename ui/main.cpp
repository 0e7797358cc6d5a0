#include "AppContext.h"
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
    quarvel::ui::AppContext context{
        settings, services, QApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
    quarvel::ui::Form1 window(context);
    window.show();
    return QApplication::exec();
}
