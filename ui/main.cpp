#include "core/Version.h"
#include "mail/MailSession.h"
#include "settings/SettingsStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/QtUiServices.h"
#include "ui/windows/Form1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevanta"));
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setApplicationVersion(QString::fromLatin1(quarvel::kVersionText));

    // The desktop passes the file that the user opened with Quarvel.
    QCommandLineParser arguments;
    arguments.setApplicationDescription(
        QStringLiteral("Slice a file into chunks and splice them back together."));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The file to slice, or a folder to use as the working directory."),
        QStringLiteral("[FILE]"));
    arguments.process(app);

    quarvel::ui::QtUiServices services;
    quarvel::settings::SettingsStore settings;
    quarvel::mail::MailSession mailSession;
    // On Linux the folder comes from the resolved /proc/self/exe: started
    // through an installed bin/slice link, it is lib/quarvel/, where Mendrel
    // and Readme.txt lie.
    quarvel::ui::AppContext context{
        settings, services, QApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), mailSession};
    quarvel::ui::Form1 window(context);
    const QString given = arguments.positionalArguments().value(0);
    if (!given.isEmpty())
        window.openPath(QFileInfo(given).absoluteFilePath());
    window.show();
    return QApplication::exec();
}
