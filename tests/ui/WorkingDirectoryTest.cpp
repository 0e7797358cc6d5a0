/*
 * Checks how absoluteWorkingDirectory turns a typed text into a folder path when home is
 * /home/ann. The _data slot fills a table, and QtTest runs the slot of the same name once per row,
 * without a GUI application.
 */
#include "ui/commands/WorkingDirectory.h"

#include <QTest>

using quarvel::ui::absoluteWorkingDirectory;

class WorkingDirectoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relativeTextsAreTakenFromHomeNeverFromTheCurrentFolder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "slice"
                                  << "/home/ann/slice";
        // The dot is joined to home as it stands, not resolved away.
        QTest::newRow("dot") << "."
                             << "/home/ann/.";
        QTest::newRow("tilde") << "~"
                               << "/home/ann";
        QTest::newRow("tilde slash") << "~/"
                                     << "/home/ann";
        QTest::newRow("under tilde") << "~/sets/a/"
                                     << "/home/ann/sets/a";
        // A tilde means home only when it stands alone or before a slash.
        QTest::newRow("another user's tilde is a name") << "~other"
                                                        << "/home/ann/~other";
        QTest::newRow("absolute") << "/media/stick/"
                                  << "/media/stick";
        // The trailing slash dropped in the row above must stay here, where it is the whole path.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("empty") << ""
                               << "";
    }

    void relativeTextsAreTakenFromHomeNeverFromTheCurrentFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(absoluteWorkingDirectory(text, QStringLiteral("/home/ann")), expected);
    }
};

QTEST_GUILESS_MAIN(WorkingDirectoryTest)
#include "WorkingDirectoryTest.moc"
