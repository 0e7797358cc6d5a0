#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quarvel::ui {

class CircleShape;

// The small window that shows the upload: the file being sent, a dark-red
// circle blinking every half second, a bar over the bytes of the whole set
// with the current file, speed and time left under it, and Cancel. No
// close box: Cancel is the way out.
class frmFTPupload : public QDialog
{
    Q_OBJECT

public:
    frmFTPupload(const QString& host, QWidget* owner);

    QLabel* lblUpload;
    CircleShape* Shape1;
    QProgressBar* ProgressBar1;
    QLabel* lblProgress;
    QPushButton* btnCancel;
    QTimer* Timer1;

    // Timer1's tick: solid becomes transparent and back.
    void Timer1_Timer();
    // Closes the window for good.
    void unload();

    // The longest title shown whole; a longer host is elided in its middle.
    static constexpr int kWidestTitle = 560;

protected:
    // Only the end of the upload closes the window.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closing = false;
};

} // namespace quarvel::ui
