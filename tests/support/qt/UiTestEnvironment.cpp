#include "tests/support/qt/UiTestEnvironment.h"

#include <QDir>
#include <QLocale>

namespace quarvel::test {

UiTestEnvironment::UiTestEnvironment()
    : settings(m_root.filePath(QStringLiteral("config/Quarvel.ini")),
               m_root.filePath(QStringLiteral("data/password.key"))),
      context{settings, services, m_root.filePath(QStringLiteral("program")),
              m_root.filePath(QStringLiteral("data")), mailSession}
{
    QDir(m_root.path()).mkpath(QStringLiteral("program"));
    // Purged files go to a trash of this test, never to the user's own.
    qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("xdg-data")).toLocal8Bit());
}

void useUsLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace quarvel::test
