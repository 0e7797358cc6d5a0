/*
 * Shows the program's windows and dialogs and fails when a control lies outside its container, is
 * too small for its content or overlaps a sibling. The test slots first bring a window into the
 * state to be measured, then checkLayout shows it and collects the faults from faultsOf, which
 * asks cutOf about each control it looks at. Faults are gathered and joined into one message, so a
 * failing run names them together instead of stopping at the first.
 */
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/windows/Form1.h"
#include "ui/windows/FrmAbout.h"
#include "ui/windows/FrmBrowse.h"
#include "ui/windows/FrmOptions.h"
#include "ui/windows/FtpOptionsTab.h"
#include "ui/windows/MailLogonDialog.h"
#include "ui/windows/ReadmeWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using quarvel::test::UiTestEnvironment;

namespace {

// What of a control's text or frame would not show at its size; empty when
// everything does.
QString cutOf(QWidget& control)
{
    // A wrapping label has no single natural size: the height it needs follows from the width it
    // was given, so that width is what gets asked about.
    if (auto* label = qobject_cast<QLabel*>(&control); label && label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            return QStringLiteral("needs height %1 at width %2").arg(needed).arg(label->width());
    } else if (label) {
        const QSize needed = label->sizeHint();
        if (label->width() < needed.width() || label->height() < needed.height())
            return QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height());
    } else if (auto* button = qobject_cast<QPushButton*>(&control)) {
        QStyleOptionButton option;
        // initFrom() takes over only what any widget has, such as state, rectangle and font
        // metrics; the text must be set by hand. The style then tells how much room its border and
        // padding leave for the contents.
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        if (metrics.horizontalAdvance(button->text()) > room.width() ||
            metrics.height() > room.height())
            return QStringLiteral("text needs %1x%2 of %3x%4")
                .arg(metrics.horizontalAdvance(button->text()))
                .arg(metrics.height())
                .arg(room.width())
                .arg(room.height());
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        if (combo->width() < combo->sizeHint().width())
            return QStringLiteral("needs width %1").arg(combo->sizeHint().width());
    } else if (auto* box = qobject_cast<QLineEdit*>(&control)) {
        // A line edit scrolls a long text sideways, so only its height counts. With a font 17
        // pixels high the box must have at least 19.
        if (box->height() < box->fontMetrics().height() + 2)
            return QStringLiteral("needs height %1").arg(box->fontMetrics().height() + 2);
    }
    // Also reached by controls of other classes, such as check boxes, whose contents are not
    // measured.
    return {};
}

// Frames and the background picture lie behind other controls on purpose.
bool liesBehind(const QWidget& control, const QWidget& window)
{
    if (control.geometry() == window.rect())
        return true;
    // Compares the exact class. A qobject_cast to QFrame would also match QLabel and
    // QPlainTextEdit, which derive from it, and their faults would go unseen.
    return control.metaObject() == &QFrame::staticMetaObject;
}

// Whether controls may touch: the tab pages keep their controls' given
// places, where a caption's frame meets the box below it.
enum class Overlaps
{
    Refused,
    AsPlaced
};

// The faults of the controls placed directly on container (a window or a
// tab's page): outside it, cut, or on top of each other.
QStringList faultsOf(QWidget& container, Overlaps overlaps = Overlaps::Refused)
{
    QStringList faults;
    QList<QWidget*> placed;
    // Direct children only, because geometry() is relative to the parent: a deeper widget's
    // rectangle could not be compared with container.rect().
    for (QWidget* control : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isVisible() is false for every child until the window itself is shown, so calling this
        // on an unshown window would find no faults.
        if (!control->isVisible() || liesBehind(*control, container))
            continue;
        const QString name = control->objectName();
        if (!container.rect().contains(control->geometry()))
            faults << name + QStringLiteral(" lies outside ") + container.objectName();
        if (const QString cut = cutOf(*control); !cut.isEmpty())
            faults << name + QStringLiteral(" is cut: ") + cut;
        // Comparing only with the controls already placed reports each pair once: of A, B and C, B
        // is held against A, then C against A and B.
        for (QWidget* other : placed) {
            if (overlaps == Overlaps::Refused && control->geometry().intersects(other->geometry()))
                faults << name + QStringLiteral(" overlaps ") + other->objectName();
        }
        placed << control;
    }
    return faults;
}

void checkLayout(QWidget& window)
{
    window.show();
    // A failing QVERIFY returns from this function only; the test is marked as failed, but the
    // slot that called it goes on.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = faultsOf(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

} // namespace

// Runs at the default scale and, as a second test, with QT_SCALE_FACTOR=1.25.
class LayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainWindow()
    {
        UiTestEnvironment env;
        quarvel::ui::Form1 form(env.context);
        checkLayout(form);
    }

    void mainWindowWithTheLongestPreset()
    {
        UiTestEnvironment env;
        quarvel::ui::Form1 form(env.context);
        auto* sizes = form.findChild<QComboBox*>(QStringLiteral("comboSize"));
        const int zip = sizes->findText(QStringLiteral("100Mb ZIP"));
        sizes->setCurrentIndex(zip);
        // setCurrentIndex() does not emit activated(), which Qt sends only when the user picks an
        // entry, so it is emitted here to run whatever is connected to it. This has to come before
        // the measuring.
        Q_EMIT sizes->activated(zip);
        checkLayout(form);
    }

    void chooser()
    {
        UiTestEnvironment env;
        quarvel::ui::Form1 form(env.context);
        quarvel::ui::FrmBrowse browse(form);
        checkLayout(browse);
    }

    void aboutBox()
    {
        UiTestEnvironment env;
        quarvel::ui::frmAbout about(env.context);
        checkLayout(about);
        // checkLayout does not ask whether one control encloses another, so the place of the two
        // labels within Shape1 is checked here.
        QVERIFY(about.Shape1->geometry().contains(about.Label3->geometry()));
        QVERIFY(about.Shape1->geometry().contains(about.Label5->geometry()));
    }

    // Each tab's page as the user sees it; the FTP tab also with its
    // clear-text warning and with the SFTP host key box.
    void optionsDialogTabs_data()
    {
        // The first column is the index of the tab and the last that of the entry in
        // cboFTPSecurity. An empty ftpHost leaves the host box as the dialog filled it.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("ftpHost");
        QTest::addColumn<int>("ftpSecurity");
        QTest::newRow("Settings") << 0 << QString() << 0;
        QTest::newRow("Email Options") << 1 << QString() << 0;
        QTest::newRow("FTP Options") << 2 << QString() << 0;
        QTest::newRow("FTP Options without TLS") << 2 << QString() << 2;
        QTest::newRow("FTP Options for SFTP") << 2 << QStringLiteral("sftp://example.org") << 0;
    }
    void optionsDialogTabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, ftpHost);
        QFETCH(int, ftpSecurity);
        UiTestEnvironment env;
        quarvel::ui::Form1 form(env.context);
        quarvel::ui::frmOptions& options = form.optionsDialog();
        if (!ftpHost.isEmpty())
            options.ftpOptionsTab->txtFTPHost->setText(ftpHost);
        options.ftpOptionsTab->cboFTPSecurity->setCurrentIndex(ftpSecurity);
        options.SSTab1->setCurrentIndex(tab);
        // This pass sees the tab widget as one control of the dialog; what lies on the page is not
        // its direct child and gets a pass of its own below.
        checkLayout(options);
        QWidget& page = *options.SSTab1->currentWidget();
        // The page's position is relative to the tab widget's inner parts, so its corner is mapped
        // to the dialog before the two rectangles are compared.
        QVERIFY(options.rect().contains(QRect(page.mapTo(&options, QPoint(0, 0)), page.size())));
        const QStringList faults = faultsOf(page, Overlaps::AsPlaced);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        if (ftpSecurity == 2)
            QVERIFY(options.ftpOptionsTab->lblClearTextWarning->isVisible());
    }

    // Signing on and seeing the account, each with a long reason of the
    // server's to show.
    void mailLogonDialog_data()
    {
        QTest::addColumn<bool>("account");
        QTest::newRow("sign on") << false;
        QTest::newRow("account") << true;
    }
    void mailLogonDialog()
    {
        QFETCH(bool, account);
        const auto purpose = account ? quarvel::ui::MailLogonPurpose::EditAccount
                                     : quarvel::ui::MailLogonPurpose::SignOn;
        quarvel::mail::MailProfile profile;
        profile.password = "known";
        // The phrase has 36 characters, so eight repeats with the code before and the number after
        // make a reason of 303 characters.
        const QString reason = QStringLiteral("535 5.7.8 ") +
                               QStringLiteral("Authentication credentials invalid, ").repeated(8) +
                               QStringLiteral("32003");
        quarvel::ui::MailLogonDialog dialog(profile, {}, {purpose, reason}, nullptr);
        checkLayout(dialog);
    }

    // However long the read-me, its window lies wholly on the main window's
    // screen, its first line showing.
    void readmeWindow_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("short") << 20;
        QTest::newRow("longer than the screen") << 2000;
    }
    void readmeWindow()
    {
        QFETCH(int, lines);
        UiTestEnvironment env;
        quarvel::ui::Form1 form(env.context);
        form.show();
        quarvel::ui::frmAbout about(env.context, &form);
        QString text;
        for (int line = 1; line <= lines; ++line)
            text += QStringLiteral("Line %1 of the read-me\n").arg(line);
        auto* readme = new quarvel::ui::ReadmeWindow(QStringLiteral("Readme.txt"), text, &about);
        checkLayout(*readme);
        // frameGeometry() includes the title bar and border and availableGeometry() leaves out
        // panels and docks, so the whole window must be reachable, not just its contents.
        QVERIFY(form.screen()->availableGeometry().contains(readme->frameGeometry()));
        QCOMPARE(readme->Text1->verticalScrollBar()->value(), 0);
        // The scroll bar shows that nothing is scrolled; this shows that the text near the top
        // left corner really belongs to the first line, as blocks count from 0.
        QCOMPARE(readme->Text1->cursorForPosition(QPoint(4, 4)).blockNumber(), 0);
        readme->close();
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
