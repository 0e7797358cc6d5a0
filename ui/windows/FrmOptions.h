#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class QTabWidget;
class QTimer;

namespace quarvel::ui {

class EmailOptionsTab;
class FtpOptionsTab;
class SkinnableWindow;
class SettingsTab;
class UploadWatcher;

// The options dialog: appearance, mail and FTP options in three tabs, saved
// by Ok and Apply. It is created, hidden, while the main window starts,
// because the main window takes its colours from it; Ok, Cancel and the
// close box end it (OptionsDialogInstance creates it again when needed).
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    frmOptions(SkinnableWindow& window, QWidget* parent);
    ~frmOptions() override;

    QTabWidget* SSTab1;
    SettingsTab* settingsTab;
    EmailOptionsTab* emailOptionsTab;
    FtpOptionsTab* ftpOptionsTab;
    QPushButton* btnSkinHere;
    QPushButton* btnOk;
    QPushButton* btnApply;
    QPushButton* btnCancel;
    // The upload watcher's clock: 2000 ms, stopped until an upload starts
    // it. It lives here so that an upload can run it on a hidden dialog.
    QTimer* TimerUpload;
    std::unique_ptr<UploadWatcher> uploadWatcher;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void Form_Load();
    // Steps shared by Ok and Apply.
    void saveOptions();
    void btnOk_Click();

    SkinnableWindow& m_window;
};

} // namespace quarvel::ui
