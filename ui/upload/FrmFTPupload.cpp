/*
 * Lays out the small upload window and keeps it open until unload() is called. closeEvent refuses
 * to close before unload() has set m_closing, and Escape becomes a click on btnCancel, so leaving
 * is decided by whoever is connected to that button. The labels' progress and the bar are set from
 * outside; the blinking circle runs here, off Timer1.
 */
#include "ui/upload/FrmFTPupload.h"

#include "ui/upload/CircleShape.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/PlaceControl.h"
#include "ui/windows/Twips.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace quarvel::ui {

frmFTPupload::frmFTPupload(const QString& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmFTPupload"));
    // Wide enough for the host whole, as far as a small window can be; the
    // window manager would otherwise cut the title where it likes.
    const QString prefix = QStringLiteral("FTP Upload to ");
    const QFontMetrics metrics(font());
    // The prefix's width is taken off first, so prefix and host share kWidestTitle. A title of the
    // full 560 makes the window 560 + 120 = 680 wide, unless the minimum below is larger.
    const QString title =
        prefix +
        metrics.elidedText(host, Qt::ElideMiddle, kWidestTitle - metrics.horizontalAdvance(prefix));
    setWindowTitle(title);
    // Room for the title bar's buttons beside the text.
    const int wide = std::max(twips(3900), metrics.horizontalAdvance(title) + 120);
    setFixedSize(wide, twips(1320));

    lblUpload = placeControl(new QLabel(QStringLiteral("Uploading"), this), "lblUpload",
                             QRect(twips(120), twips(120), wide - twips(660), twips(255)));
    lblUpload->setFont(namedFont(QStringLiteral("Arial"), 9.75, true));
    Shape1 = placeControl(new CircleShape(QColor(192, 0, 0), this), "Shape1",
                          QRect(wide - twips(420), twips(120), twips(255), twips(255)));
    ProgressBar1 = placeControl(new QProgressBar(this), "ProgressBar1",
                                QRect(0, twips(480), wide, twips(255)));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    lblProgress = placeControl(new QLabel(this), "lblProgress",
                               QRect(twips(120), twips(855), wide - twips(1335), twips(255)));
    btnCancel = placeControl(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel",
                             QRect(wide - twips(1095), twips(810), twips(975), twips(345)));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press Cancel.
    btnCancel->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmFTPupload::Timer1_Timer);
    Timer1->start();

    // move() sets the top left corner, hence half the window's own size is taken off the owner's
    // centre.
    if (owner) // centred on its owner
        move(owner->geometry().center() - rect().center());
}

void frmFTPupload::Timer1_Timer()
{
    Shape1->setFillSolid(!Shape1->fillIsSolid());
}

void frmFTPupload::unload()
{
    // Must be set before close(), which runs closeEvent at once and would be refused.
    m_closing = true;
    Timer1->stop();
    close();
}

void frmFTPupload::closeEvent(QCloseEvent* event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

void frmFTPupload::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog behind the upload's back; Cancel asks.
    if (event->key() == Qt::Key_Escape)
        btnCancel->click();
    else
        QDialog::keyPressEvent(event);
}

} // namespace quarvel::ui
