#pragma once

#include "ui/AppContext.h"
#include "ui/appearance/SkinnableWindow.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/LauncherProgress.h"
#include "ui/windows/OptionsDialogInstance.h"

#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quarvel::ui {

class PathBox;
class RecentList;

// The main window: the request (file, slice size, working directory), the
// command buttons, the progress display and Cancel. Controls keep the object
// names the settings, the tests and the program's users know them by; the
// commands and the appearance code reach them only through RunWindow and
// SkinnableWindow.
class Form1 : public QWidget, public RunWindow, public SkinnableWindow
{
    Q_OBJECT

public:
    explicit Form1(AppContext& context, QWidget* parent = nullptr);
    ~Form1() override;

    AppContext& context() override { return m_context; }
    // The combo's text: "(custom)" while no preset has been picked.
    QString comboSizeText() const;
    bool cancelRequested() const { return m_cancelRequested; }
    QString commonDialogFolder() const { return m_commonDialogFolder; }
    // A file goes into the file box, a folder becomes the working
    // directory: the program's argument and a drop on the window.
    void openPath(const QString& path);
    // The file box takes path, the store keeps it and the file dialog
    // opens in its folder next time.
    void useSourceFile(const QString& path);
    // The working directory box and the store take directory.
    void useWorkingDirectory(const QString& directory);

    // RunWindow
    QWidget* dialogParent() override { return this; }
    QString sourcePath() const override;
    QString sliceSizeText() const override;
    void setSliceSizeText(const QString& text) override;
    bool sliceSizeIsCustom() const override;
    void rememberCustomSize(std::int64_t bytes) override;
    QString workingDirectory() const override;
    void setWorkingDirectory(const QString& directory) override;
    void resetProgress() override;
    void showTotalProgress(std::int64_t maximum, std::int64_t value) override;
    void showChunkProgress(std::int64_t maximum, std::int64_t value) override;
    void clearChunkProgress() override;
    void showChunkCounter(const QString& text) override;
    bool beginRun() override;
    void endRun() override;
    // Disables (true) or enables (false) the twelve request and command
    // controls; Cancel, the progress bars and the labels stay live.
    // Unlocking enables the size box whatever preset is chosen.
    void LockControls(bool lock) override;
    bool takeCancelRequest() override;
    bool cancelConfirmed() const override { return m_cancelConfirmed; }

    // SkinnableWindow
    frmOptions& optionsDialog() override { return m_optionsDialog.get(); }
    UploadWatcher& uploadWatcher() override;
    void setBackgroundPicture(const QPixmap& picture, bool stretch) override;
    QPixmap backgroundPicture() const override;
    bool backgroundStretched() const override;
    void setCaptionColour(std::int32_t colour) override;
    std::int32_t captionColour() const override;
    void setButtonColour(std::int32_t colour) override;
    std::int32_t buttonColour() const override;
    QString skinsFolder() const override { return m_skinsFolder; }
    QString chosenSkinFile() const override { return m_chosenSkinFile; }
    void setChosenSkinFile(const QString& path) override { m_chosenSkinFile = path; }
    void setCommonDialogFolder(const QString& folder) override { m_commonDialogFolder = folder; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void Form_Load();
    void createSkinsFolder();
    void fillComboSize();
    void fitComboSize();
    // The recent lists as the store holds them.
    void refreshRecentLists();
    // Accepts the drag as a copy when it carries what the window takes.
    bool takesDrop(QDropEvent& event) const;
    void comboSize_Click(int index);
    void btnSelectFile_Click();
    void btnSetWorkingDirectory_Click();
    void btnSlicefile_Click();
    void btnSplicefile_Click();
    void btnOptions_Click();
    void btnAbout_Click();

    AppContext& m_context;
    QString m_skinsFolder;
    QString m_chosenSkinFile;
    QString m_commonDialogFolder;
    bool m_cancelRequested = false;
    bool m_runInProgress = false;
    bool m_cancelConfirmed = false;
    bool m_closeAfterRun = false;
    OptionsDialogInstance m_optionsDialog{*this, this};
    LauncherProgress m_launcherProgress{m_context.services};

    QPushButton* btnSelectFile;
    QPushButton* btnSetWorkingDirectory;
    QPushButton* btnSlicefile;
    QPushButton* btnSplicefile;
    QPushButton* btnOptions;
    QPushButton* btnAbout;
    // Object names "Label1", "Text1" and "Text2", as the window always had.
    QLabel* lblFileToSlice;
    QLineEdit* txtSourceFile;
    QPushButton* BtnBrowse;
    QLabel* Label2;
    QLineEdit* txtSliceSize;
    QLabel* Label3;
    QLabel* Label4;
    PathBox* TxtWorkDirectory;
    QPushButton* BtnBrowse2;
    QComboBox* comboSize;
    QProgressBar* PBTotal;
    QProgressBar* PBCurrent;
    QPushButton* BtnCancel;
    QLabel* Label5;
    QLabel* XLoopLabel;
    QLabel* Image1;
    RecentList* m_recentFiles;
    RecentList* m_recentFolders;
};

} // namespace quarvel::ui
