#include "windows/FrmAbout.h"
#include "UiTestEnvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using quarvel::test::UiTestEnvironment;
using quarvel::ui::frmAbout;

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
    }
};

QTEST_MAIN(FrmAboutTest)
#include "FrmAboutTest.moc"
