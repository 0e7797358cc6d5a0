/*
 * Builds the about dialog over a new UiTestEnvironment in each slot, clicks its read-me button and
 * checks what the environment's services recorded. The button has two routes: the services' text
 * viewer if there is one, otherwise a ReadmeWindow created under the dialog. When the second route
 * finds no file to read, one critical message takes the place of the window.
 */
#include "ui/windows/FrmAbout.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/windows/ReadmeWindow.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using quarvel::test::UiTestEnvironment;
using quarvel::ui::frmAbout;
using quarvel::ui::ReadmeWindow;

class FrmAboutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionShowsMajorAndMinorVersion()
    {
        UiTestEnvironment env;
        frmAbout about(env.context);
        QCOMPARE(about.windowTitle(), QStringLiteral("Quarvel v2.0"));
        QCOMPARE(about.Label2->text(), QStringLiteral("Homepage URL:"));
        QCOMPARE(about.Label4->text(), QStringLiteral("Email Support:"));
        // Just the shape of the link and of the address is checked, so a changed site or mailbox
        // does not fail the test.
        QVERIFY(about.Label3->text().startsWith(QStringLiteral("http")));
        QVERIFY(about.Label5->text().contains(QLatin1Char('@')));
    }

    void readMeOpensTheProgramsReadme()
    {
        UiTestEnvironment env;
        frmAbout about(env.context);
        QTest::mouseClick(about.btnReadMe, Qt::LeftButton);
        QCOMPARE(env.services.openedInViewer,
                 QStringList{env.context.programFolder + QStringLiteral("/Readme.txt")});
        // The viewer route must not build the window as well; findChild returns null when the
        // dialog has no such descendant.
        QVERIFY(!about.findChild<ReadmeWindow*>());
    }

    void withoutAViewerTheReadmeShowsInAWindowOfItsOwn()
    {
        UiTestEnvironment env;
        env.services.textViewerAvailable = false;
        QFile readme(env.context.programFolder + QStringLiteral("/Readme.txt"));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.write("Quarvel\n=======\n\nSlicing a file\n");
        // Closing flushes the buffered text, so the whole file is on disk before the click reads
        // it.
        readme.close();
        frmAbout about(env.context);
        QTest::mouseClick(about.btnReadMe, Qt::LeftButton);
        auto* window = about.findChild<ReadmeWindow*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window is a descendant of the dialog, or findChild would miss it, yet it must still
        // be top-level and not embedded in the dialog's area.
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("Readme.txt"));
        QCOMPARE(window->Text1->toPlainText(),
                 QStringLiteral("Quarvel\n=======\n\nSlicing a file\n"));
        QVERIFY(window->Text1->isReadOnly());
        QVERIFY(env.services.messages.isEmpty());
    }

    void withoutAViewerAMissingReadmeIsReported()
    {
        UiTestEnvironment env;
        env.services.textViewerAvailable = false;
        frmAbout about(env.context);
        QTest::mouseClick(about.btnReadMe, Qt::LeftButton);
        QVERIFY(!about.findChild<ReadmeWindow*>());
        // QCOMPARE leaves the slot on a mismatch, so messages[0] is reached with exactly one entry
        // present.
        QCOMPARE(env.services.messages.size(), 1);
        // The text is compared up to the line break after the path; the wording that follows is
        // left open.
        QVERIFY(env.services.messages[0].text.startsWith(
            QStringLiteral("The read-me could not be opened:\n") + env.context.programFolder +
            QStringLiteral("/Readme.txt\n")));
        QCOMPARE(env.services.messages[0].icon, quarvel::ui::MessageIcon::Critical);
    }
};

QTEST_MAIN(FrmAboutTest)
#include "FrmAboutTest.moc"
