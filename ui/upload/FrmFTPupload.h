#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace quarvel::ui {

class CircleShape;

// The small window that shows which file is being uploaded: no buttons, no
// close box, a dark-red circle blinking every half second.
class frmFTPupload : public QDialog
{
    Q_OBJECT

public:
    frmFTPupload(const QString& host, QWidget* owner);

    QLabel* lblUpload;
    CircleShape* Shape1;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;

    // Timer1's tick: solid becomes transparent and back.
    void Timer1_Timer();
    // Closes the window for good.
    void unload();

protected:
    // Only the end of the upload closes the window.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closing = false;
};

} // namespace quarvel::ui
