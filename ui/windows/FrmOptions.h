#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace quarvel::ui {

class SkinnableWindow;
class SettingsTab;

// The options dialog: appearance, mail and FTP options in three tabs, saved
// by Ok and Apply. It is created, hidden, while the main window starts,
// because the main window takes its colours from it; Ok, Cancel and the
// close box end it (OptionsDialogInstance creates it again when needed).
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    frmOptions(SkinnableWindow& window, QWidget* parent);

    QTabWidget* SSTab1;
    SettingsTab* settingsTab;
    QWidget* emailOptionsTab;
    QWidget* ftpOptionsTab;
    QPushButton* btnSkinHere;
    QPushButton* btnOk;
    QPushButton* btnApply;
    QPushButton* btnCancel;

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
