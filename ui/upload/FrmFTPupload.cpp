#include "ui/upload/FrmFTPupload.h"

#include "ui/upload/CircleShape.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/PlaceControl.h"
#include "ui/windows/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace quarvel::ui {

frmFTPupload::frmFTPupload(const QString& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmFTPupload"));
    setWindowTitle(QStringLiteral("FTP Upload to ") + host);
    setFixedSize(twips(3900), twips(855));

    lblUpload = placeControl(new QLabel(QStringLiteral("Uploading"), this), "lblUpload",
                             twipsRect(120, 120, 3240, 255));
    lblUpload->setFont(namedFont(QStringLiteral("Arial"), 9.75, true));
    Shape1 = placeControl(new CircleShape(QColor(192, 0, 0), this), "Shape1",
                          twipsRect(3480, 120, 255, 255));
    ProgressBar1 = placeControl(new QProgressBar(this), "ProgressBar1",
                                QRect(0, height() - twips(255), width(), twips(255)));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmFTPupload::Timer1_Timer);
    Timer1->start();

    if (owner) // centred on its owner
        move(owner->geometry().center() - rect().center());
}

void frmFTPupload::Timer1_Timer()
{
    Shape1->setFillSolid(!Shape1->fillIsSolid());
}

void frmFTPupload::unload()
{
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
    // Escape would reject the dialog; the upload cannot be cancelled.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

} // namespace quarvel::ui
