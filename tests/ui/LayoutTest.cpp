#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/windows/Form1.h"
#include "ui/windows/FrmAbout.h"
#include "ui/windows/FrmBrowse.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

using quarvel::test::UiTestEnvironment;

namespace {

// What of a control's text or frame would not show at its size; empty when
// everything does.
QString cutOf(QWidget& control)
{
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        const QSize needed = label->sizeHint();
        if (label->width() < needed.width() || label->height() < needed.height())
            return QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height());
    } else if (auto* button = qobject_cast<QPushButton*>(&control)) {
        QStyleOptionButton option;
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
        if (box->height() < box->fontMetrics().height() + 2)
            return QStringLiteral("needs height %1").arg(box->fontMetrics().height() + 2);
    }
    return {};
}

// Frames and the background picture lie behind other controls on purpose.
bool liesBehind(const QWidget& control, const QWidget& window)
{
    if (control.geometry() == window.rect())
        return true;
    return control.metaObject() == &QFrame::staticMetaObject;
}

void checkLayout(QWidget& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList faults;
    QList<QWidget*> placed;
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible() || liesBehind(*control, window))
            continue;
        const QString name = control->objectName();
        if (!window.rect().contains(control->geometry()))
            faults << name + QStringLiteral(" lies outside the window");
        if (const QString cut = cutOf(*control); !cut.isEmpty())
            faults << name + QStringLiteral(" is cut: ") + cut;
        for (QWidget* other : placed) {
            if (control->geometry().intersects(other->geometry()))
                faults << name + QStringLiteral(" overlaps ") + other->objectName();
        }
        placed << control;
    }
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
        QVERIFY(about.Shape1->geometry().contains(about.Label3->geometry()));
        QVERIFY(about.Shape1->geometry().contains(about.Label5->geometry()));
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
