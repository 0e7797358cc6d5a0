/*
 * Builds the options dialog and passes loading and saving on to its three pages, which hold the
 * option values themselves. The constructor creates the controls, connects the buttons and then
 * fills the pages, once. Apply saves and stays open, Ok saves and then closes, and Cancel closes
 * without a save.
 */
#include "ui/windows/FrmOptions.h"

#include "ui/AppContext.h"
#include "ui/appearance/SkinnableWindow.h"
#include "ui/upload/UploadWatcher.h"
#include "ui/windows/EmailOptionsTab.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/FtpOptionsTab.h"
#include "ui/windows/KitChoiceBox.h"
#include "ui/windows/PlaceControl.h"
#include "ui/windows/RecoveryChoiceBox.h"
#include "ui/windows/SettingsTab.h"
#include "ui/windows/Twips.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace quarvel::ui {

// The control pointers have no value until createControls has run, so it comes first: the
// connections and Form_Load both use the pages it makes. window is kept by reference and has to
// outlive the dialog.
frmOptions::frmOptions(SkinnableWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_window(window)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(twips(5805), twips(4305));
    createControls();
    connectHandlers();
    Form_Load();
}

// Defined here because the header only forward-declares UploadWatcher, and the unique_ptr needs
// the whole type to delete it. The watcher, a member, goes before its timer, a child that the base
// class deletes.
frmOptions::~frmOptions() = default;

void frmOptions::createControls()
{
    SSTab1 = placeControl(new QTabWidget(this), "SSTab1", twipsRect(120, 120, 5565, 3615));
    // Places on the pages are measured from the tab control's corner, tab
    // row included; a page starts below that row. The row is measured on a
    // bar with the same tabs, as the control's own is still empty here.
    const QStringList tabTitles{QStringLiteral("Settings"), QStringLiteral("Email Options"),
                                QStringLiteral("FTP Options")};
    QTabBar probe;
    probe.setFont(SSTab1->tabBar()->font());
    for (const QString& title : tabTitles)
        probe.addTab(title);
    // FtpOptionsTab takes this height off its places: with a row 24 pixels high, a place 60 pixels
    // down the tab control lands 36 pixels down the page.
    const QPoint pageOrigin(0, probe.sizeHint().height());
    settingsTab = new SettingsTab(m_window, pageOrigin, SSTab1);
    emailOptionsTab = new EmailOptionsTab(m_window.context(), pageOrigin, SSTab1);
    ftpOptionsTab = new FtpOptionsTab(m_window.context(), pageOrigin, SSTab1);
    SSTab1->addTab(settingsTab, tabTitles[0]);
    SSTab1->addTab(emailOptionsTab, tabTitles[1]);
    SSTab1->addTab(ftpOptionsTab, tabTitles[2]);
    SSTab1->setCurrentIndex(0);

    btnSkinHere = placeControl(new QPushButton(QStringLiteral("S"), this), "btnSkinHere",
                               twipsRect(120, 3840, 255, 255));
    btnSkinHere->setToolTip(QStringLiteral("Reset"));
    btnOk = placeControl(new QPushButton(QStringLiteral("Ok"), this), "btnOk",
                         twipsRect(2880, 3840, 855, 375));
    btnApply = placeControl(new QPushButton(QStringLiteral("Apply"), this), "btnApply",
                            twipsRect(3840, 3840, 855, 375));
    btnCancel = placeControl(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel",
                             twipsRect(4800, 3840, 855, 375));
    // A push button in a dialog is auto-default unless told otherwise and would answer Enter while
    // focused. With that off, Enter goes to Cancel even when Ok has the focus.
    for (QPushButton* button : {btnSkinHere, btnOk, btnApply, btnCancel})
        button->setAutoDefault(false);
    for (QPushButton* button : {btnOk, btnApply, btnCancel})
        button->setFont(captionFont());
    // Enter anywhere in the dialog means Cancel.
    btnCancel->setDefault(true);

    TimerUpload = new QTimer(this);
    TimerUpload->setObjectName(QStringLiteral("TimerUpload"));
    TimerUpload->setInterval(2000);
    // The watcher takes the timer by reference, so the timer has to exist first.
    uploadWatcher = std::make_unique<UploadWatcher>(*TimerUpload, m_window.context().services);
}

void frmOptions::connectHandlers()
{
    connect(btnSkinHere, &QPushButton::clicked, settingsTab, &SettingsTab::Reset);
    connect(btnOk, &QPushButton::clicked, this, &frmOptions::btnOk_Click);
    connect(btnApply, &QPushButton::clicked, this, &frmOptions::saveOptions);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmOptions::Form_Load()
{
    settingsTab->takeFromMainWindow();
    settingsTab->kitChoice->load();
    settingsTab->recoveryChoice->load();
    emailOptionsTab->load();
    ftpOptionsTab->load();
}

// The FTP page comes last: its save can show messages, and by then the other pages have had their
// turn. No result is looked at between the steps, so a problem on one page does not undo the
// others.
void frmOptions::saveOptions()
{
    settingsTab->applyToMainWindow();
    settingsTab->kitChoice->save();
    settingsTab->recoveryChoice->save();
    emailOptionsTab->save();
    ftpOptionsTab->save();
}

void frmOptions::btnOk_Click()
{
    saveOptions();
    accept();
}

void frmOptions::keyPressEvent(QKeyEvent* event)
{
    // No button answers Escape: it must not close the dialog the way a
    // dialog normally would.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter comes through here too, and the base class turns it into a click on the default
    // button.
    QDialog::keyPressEvent(event);
}

} // namespace quarvel::ui
