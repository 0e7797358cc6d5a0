#pragma once

#include "AppContext.h"
#include "OptionsDialogInstance.h"

#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quarvel::ui {

// The main window: the request (file, slice size, working directory), the
// command buttons, the progress display and Cancel. Controls keep the names
// the rest of the program and its users know them by.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(AppContext& context, QWidget* parent = nullptr);
    ~Form1() override;

    // Disables (true) or enables (false) the twelve request and command
    // controls; Cancel, the progress bars and the labels stay live. Unlocking
    // enables the size box whatever preset is chosen.
    void LockControls(bool lock);
    // The combo's text: "(custom)" while no preset has been picked.
    QString comboSizeText() const;
    QString skinsFolder() const { return m_skinsFolder; }
    AppContext& context() { return m_context; }

    // Set by Cancel; the runs poll and clear it.
    bool CancelRequested = false;
    // While a slice or splice runs, a second one is refused.
    bool runInProgress = false;

    QPushButton* btnSelectFile;
    QPushButton* btnSetWorkingDirectory;
    QPushButton* btnSlicefile;
    QPushButton* btnSplicefile;
    QPushButton* btnOptions;
    QPushButton* btnAbout;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* BtnBrowse;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* TxtWorkDirectory;
    QPushButton* BtnBrowse2;
    QComboBox* comboSize;
    QProgressBar* PBTotal;
    QProgressBar* PBCurrent;
    QPushButton* BtnCancel;
    QLabel* Label5;
    QLabel* XLoopLabel;
    QLabel* Image1;
    // The folder the picture dialog opens in; shared with the file dialog,
    // as both use the one common dialog.
    QString commonDialogFolder;
    // The picture last picked with the options dialog's "Skin" button; it
    // outlives the dialog, for the rest of the run.
    QString ChosenSkinFile;
    OptionsDialogInstance optionsDialog{*this};

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void Form_Load();
    void createSkinsFolder();
    void fillComboSize();
    void comboSize_Click(int index);
    void btnSelectFile_Click();
    void btnSetWorkingDirectory_Click();
    void btnSlicefile_Click();
    void btnSplicefile_Click();
    void btnOptions_Click();
    void btnAbout_Click();

    AppContext& m_context;
    QString m_skinsFolder;
};

} // namespace quarvel::ui
