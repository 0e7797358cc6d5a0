/*
 * Runs the main window: it holds the source file, the slice size and the working directory, and
 * starts slicing, splicing and the other dialogs. SliceFile and SpliceFile are handed the form
 * itself, whose public methods give access to the inputs, the progress bars and the state of a
 * run. beginRun and endRun bracket a run, and their flags are shared with closeEvent, which puts
 * off closing while a run or an upload is busy. Paths picked in the file dialog, dropped or taken
 * from a recent list all pass through useSourceFile or useWorkingDirectory.
 */
#include "ui/windows/Form1.h"

#include "settings/RecentEntries.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "ui/appearance/Appearance.h"
#include "ui/appearance/ControlColours.h"
#include "ui/commands/CancelQuestion.h"
#include "ui/commands/SliceCommand.h"
#include "ui/commands/SpliceCommand.h"
#include "ui/desktop/UiServices.h"
#include "ui/upload/UploadWatcher.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/FrmAbout.h"
#include "ui/windows/FrmBrowse.h"
#include "ui/windows/FrmOptions.h"
#include "ui/windows/PathBox.h"
#include "ui/windows/RecentList.h"
#include "ui/windows/Twips.h"

#include "core/SlicePresets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace quarvel::ui {
namespace {

// Both the text of the first entry and the placeholder shown while no entry is selected, so
// comboSizeText can treat the two alike.
const QString kCustomEntry = QStringLiteral("(custom)");
const QString kFileDialogTitle = QStringLiteral("Select file to slice");
const QString kFileDialogFilter = QStringLiteral("All files (*);;Executables (*.exe);;"
                                                 "Video files (*.mov *.avi *.mpg *.mpeg *.qt)");

QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                           const QString& tooltip, QRect place)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setGeometry(place);
    return button;
}

QLabel* captionLabel(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(captionFont());
    label->move(twips(left), twips(top));
    label->adjustSize();
    return label;
}

// The type parameter lets TxtWorkDirectory be made as a PathBox with the same set-up as the plain
// boxes.
template <typename Box = QLineEdit> Box* textBox(QWidget* parent, const char* name, QRect place)
{
    auto* box = new Box(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    // A file dropped on a box means the same as one dropped on the window.
    box->setAcceptDrops(false);
    return box;
}

// The one local file or folder that a drag carries; empty for anything else.
QString droppedPath(const QMimeData* data)
{
    if (!data || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    return data->urls().first().toLocalFile();
}

QPushButton* textButton(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

QProgressBar* progressBar(QWidget* parent, const char* name, QRect place)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setGeometry(place);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

} // namespace

Form1::Form1(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(twips(4905), twips(2850));
    setAcceptDrops(true);
    // The order matters: connectHandlers and Form_Load use the controls, and Form_Load sets its
    // texts after the connections so that the textChanged handlers fill the tooltips.
    createControls();
    connectHandlers();
    Form_Load();
}

Form1::~Form1() = default;

void Form1::createControls()
{
    // Created first, so that it lies behind every other control.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A first place only; Form_Load spreads the picture over the whole window.
    Image1->setGeometry(twipsRect(4560, 2520, 300, 285));

    btnSelectFile =
        pictureButton(this, "btnSelectFile", QStyle::SP_FileDialogStart,
                      QStringLiteral("Select file to slice"), twipsRect(0, 0, 585, 569));
    btnSetWorkingDirectory =
        pictureButton(this, "btnSetWorkingDirectory", QStyle::SP_DirIcon,
                      QStringLiteral("Set working directory"), twipsRect(600, 0, 585, 569));
    btnSlicefile =
        pictureButton(this, "btnSlicefile", QStyle::SP_MediaSeekForward,
                      QStringLiteral("Begin slicing file"), twipsRect(1200, 0, 585, 569));
    btnSplicefile = pictureButton(this, "btnSplicefile", QStyle::SP_MediaSeekBackward,
                                  QStringLiteral("Splice file"), twipsRect(1800, 0, 585, 569));
    btnOptions =
        pictureButton(this, "btnOptions", QStyle::SP_FileDialogDetailedView,
                      QStringLiteral("Set preferences/options"), twipsRect(3120, 0, 585, 569));
    btnAbout = pictureButton(this, "btnAbout", QStyle::SP_MessageBoxInformation,
                             QStringLiteral("About Quarvel"), twipsRect(3720, 0, 585, 569));

    lblFileToSlice = captionLabel(this, "Label1", QStringLiteral("File to slice"), 120, 840);
    txtSourceFile = textBox(this, "Text1", twipsRect(1440, 840, 2895, 285));
    BtnBrowse =
        textButton(this, "BtnBrowse", QStringLiteral("..."), twipsRect(4440, 840, 375, 255));
    BtnBrowse->setToolTip(QStringLiteral("Select file to slice"));

    Label2 = captionLabel(this, "Label2", QStringLiteral("Chunks of"), 120, 1200);
    txtSliceSize = textBox(this, "Text2", twipsRect(1440, 1200, 1335, 285));
    txtSliceSize->setText(settings::formatCount(10000));
    txtSliceSize->setToolTip(QStringLiteral("Slice size"));
    // Lets eventFilter see the mouse presses that regroup the digits.
    txtSliceSize->installEventFilter(this);
    Label3 = captionLabel(this, "Label3", QStringLiteral("Bytes in size"), 2880, 1200);

    Label4 = captionLabel(this, "Label4", QStringLiteral("Working directory"), 120, 1560);
    TxtWorkDirectory = textBox<PathBox>(this, "TxtWorkDirectory", twipsRect(1920, 1560, 2415, 285));
    BtnBrowse2 =
        textButton(this, "BtnBrowse2", QStringLiteral("..."), twipsRect(4440, 1560, 375, 255));
    BtnBrowse2->setToolTip(QStringLiteral("Set working directory"));

    comboSize = new QComboBox(this);
    comboSize->setObjectName(QStringLiteral("comboSize"));
    comboSize->setGeometry(twipsRect(120, 2040, 1215, 315));
    comboSize->setPlaceholderText(kCustomEntry);
    // "(custom)" is a choice like any other, not a greyed-out hint.
    QPalette comboColours = comboSize->palette();
    comboColours.setColor(QPalette::PlaceholderText, comboColours.color(QPalette::Text));
    comboSize->setPalette(comboColours);
    comboSize->setToolTip(QStringLiteral("Choose a preset slice size or set a custom one"));

    PBTotal = progressBar(this, "PBTotal", twipsRect(1440, 2040, 2415, 135));
    PBCurrent = progressBar(this, "PBCurrent", twipsRect(1440, 2280, 2415, 135));
    BtnCancel =
        textButton(this, "BtnCancel", QStringLiteral("Cancel"), twipsRect(3960, 2040, 855, 375));
    BtnCancel->setFont(captionFont());

    // The lists take their boxes by reference, so both boxes must exist by now. The callbacks are
    // the methods that the other ways of choosing use, so an entry picked from a list is stored
    // and remembered as well.
    m_recentFiles =
        new RecentList(*txtSourceFile, [this](const QString& path) { useSourceFile(path); });
    m_recentFolders = new RecentList(
        *TxtWorkDirectory, [this](const QString& folder) { useWorkingDirectory(folder); });

    Label5 = captionLabel(this, "Label5", QStringLiteral("Processing file:"), 120, 2520);
    XLoopLabel = captionLabel(this, "XLoopLabel", QStringLiteral("0 of 0"), 1680, 2520);
    // Room for "32,766 of 32,766" without resizing during a run.
    XLoopLabel->setMinimumWidth(width() - XLoopLabel->x());
}

void Form1::connectHandlers()
{
    connect(btnSelectFile, &QPushButton::clicked, this, &Form1::btnSelectFile_Click);
    connect(BtnBrowse, &QPushButton::clicked, this, &Form1::btnSelectFile_Click);
    connect(btnSetWorkingDirectory, &QPushButton::clicked, this,
            &Form1::btnSetWorkingDirectory_Click);
    connect(BtnBrowse2, &QPushButton::clicked, this, &Form1::btnSetWorkingDirectory_Click);
    connect(btnSlicefile, &QPushButton::clicked, this, &Form1::btnSlicefile_Click);
    connect(btnSplicefile, &QPushButton::clicked, this, &Form1::btnSplicefile_Click);
    connect(btnOptions, &QPushButton::clicked, this, &Form1::btnOptions_Click);
    connect(btnAbout, &QPushButton::clicked, this, &Form1::btnAbout_Click);
    // The click only leaves a request, which takeCancelRequest hands over; the handler itself
    // stops nothing.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    // Qt emits activated for the user's choices only, so setCurrentIndex in fillComboSize does not
    // overwrite the loaded slice size.
    connect(comboSize, &QComboBox::activated, this, &Form1::comboSize_Click);
    connect(txtSourceFile, &QLineEdit::textChanged, txtSourceFile, &QLineEdit::setToolTip);
    connect(txtSliceSize, &QLineEdit::textChanged, this, [this](const QString& text) {
        txtSliceSize->setToolTip(QStringLiteral("Slice size is set to ") + text +
                                 QStringLiteral(" Bytes"));
    });
    connect(TxtWorkDirectory, &QLineEdit::textChanged, this, [this](const QString& text) {
        TxtWorkDirectory->setToolTip(QStringLiteral("File slices will be placed in ") + text);
    });
}

void Form1::Form_Load()
{
    settings::SettingsStore& settings = m_context.settings;
    txtSourceFile->setText(settings.read(settings::key::kLastSlicedFile));
    // The file dialog opens where the last file was picked, not wherever
    // the program happened to be started.
    const QString lastFolder = QFileInfo(txtSourceFile->text()).absolutePath();
    // Falls back to the home folder when no file is stored or its folder is gone: for
    // "/media/disk/a.iso" with the disk absent, the dialog opens at home.
    m_commonDialogFolder = !txtSourceFile->text().isEmpty() && QFileInfo(lastFolder).isDir()
                               ? lastFolder
                               : QDir::homePath();
    setWorkingDirectory(settings.read(settings::key::kWorkingDirectory));
    // Has to come before fillComboSize, which takes the custom entry's size from this box.
    txtSliceSize->setText(settings.read(settings::key::kSliceSize));
    setWindowTitle(QStringLiteral("Quarvel"));
    // Creates the options dialog, hidden: the colours come from it.
    restoreAppearance(*this);
    Image1->setGeometry(0, 0, width(), height());
    createSkinsFolder();
    fillComboSize();
    // Needs the filled list, since the size hint depends on the entries.
    fitComboSize();
    refreshRecentLists();
}

// The store holds the recent entries and the two lists only mirror it, so a change there shows
// after this call and not before.
void Form1::refreshRecentLists()
{
    m_recentFiles->setEntries(
        settings::recentEntries(m_context.settings, settings::RecentKind::Files));
    m_recentFolders->setEntries(
        settings::recentEntries(m_context.settings, settings::RecentKind::Folders));
}

// Looks for a folder in a fixed order: an existing one beside the program, a new one there, an
// existing one in the user's data folder, a new one there. The path is written to the store only
// when a folder has just been created; one that already exists leaves the stored path alone. When
// nothing can be created, m_skinsFolder keeps the value it had.
void Form1::createSkinsFolder()
{
    const QString inProgramFolder = m_context.programFolder + QStringLiteral("/skins");
    const QString inDataFolder = m_context.userDataFolder + QStringLiteral("/skins");
    if (QFileInfo::exists(inProgramFolder)) {
        m_skinsFolder = inProgramFolder;
        return;
    }
    // An installed copy cannot write beside itself: the user's data folder
    // holds the skins then.
    if (QDir().mkdir(inProgramFolder)) {
        m_skinsFolder = inProgramFolder;
    } else if (QFileInfo::exists(inDataFolder)) {
        m_skinsFolder = inDataFolder;
        return;
    } else if (QDir().mkpath(inDataFolder)) {
        // mkpath has also made the data folder itself where that was missing.
        m_skinsFolder = inDataFolder;
    } else {
        return;
    }
    m_context.settings.write(settings::key::kSkinsPath, m_skinsFolder);
}

void Form1::fillComboSize()
{
    // The custom entry must stay at index 0, where rememberCustomSize updates its number.
    comboSize->addItem(kCustomEntry,
                       QVariant::fromValue<qint64>(settings::toNumber(txtSliceSize->text(), 0)));
    for (const auto& preset : core::kSlicePresets) {
        comboSize->addItem(QString::fromUtf8(preset.name.data(), qsizetype(preset.name.size())),
                           QVariant::fromValue<qint64>(preset.bytes));
    }
    // Starts without a selection, which counts as "(custom)" and leaves the size box open for
    // typing.
    comboSize->setCurrentIndex(-1);
}

void Form1::fitComboSize()
{
    // "100Mb ZIP" shows whole in the stand-in font; the bars beside the
    // list give way, keeping the gap between them.
    const int gap = PBTotal->x() - comboSize->geometry().right() - 1;
    comboSize->resize(std::max(comboSize->width(), comboSize->sizeHint().width()),
                      comboSize->height());
    // With a list 80 wide at x 8 and bars starting at 96, the gap is 8. Widened to 100, the list
    // ends before 108 and the bars start at 116, while their right edge stays where it was. The
    // added 1 makes up for QRect::right(), which is x + width - 1.
    const int barsLeft = std::max(PBTotal->x(), comboSize->geometry().right() + 1 + gap);
    for (QProgressBar* bar : {PBTotal, PBCurrent})
        bar->setGeometry(barsLeft, bar->y(), bar->geometry().right() + 1 - barsLeft, bar->height());
}

QString Form1::comboSizeText() const
{
    return comboSize->currentIndex() < 0 ? kCustomEntry : comboSize->currentText();
}

void Form1::comboSize_Click(int index)
{
    // The byte count travels as item data, so the visible name of a preset is not parsed.
    const qint64 bytes = comboSize->itemData(index).toLongLong();
    txtSliceSize->setText(QString::number(bytes));
    txtSliceSize->setText(settings::formatCount(bytes));
    // A preset closes the box to typing and "(custom)" opens it; sliceSizeIsCustom later reads the
    // choice from this state.
    txtSliceSize->setEnabled(comboSizeText() == kCustomEntry);
}

// BtnCancel is left out, so it can still be clicked while the rest is locked. takesDrop recognises
// the lock by the state of txtSourceFile, which therefore has to stay in this list.
void Form1::LockControls(bool lock)
{
    const QList<QWidget*> controls{btnSelectFile, btnSetWorkingDirectory,
                                   btnSlicefile,  btnSplicefile,
                                   btnOptions,    btnAbout,
                                   txtSourceFile, BtnBrowse,
                                   txtSliceSize,  TxtWorkDirectory,
                                   BtnBrowse2,    comboSize};
    for (QWidget* control : controls)
        control->setEnabled(!lock);
}

QString Form1::sourcePath() const
{
    return txtSourceFile->text();
}

QString Form1::sliceSizeText() const
{
    return txtSliceSize->text();
}

void Form1::setSliceSizeText(const QString& text)
{
    txtSliceSize->setText(text);
}

// LockControls(true) disables the box too, so the answer reflects the choice in comboSize only
// while the controls are unlocked.
bool Form1::sliceSizeIsCustom() const
{
    return txtSliceSize->isEnabled();
}

// Choosing "(custom)" again brings this size back through comboSize_Click.
void Form1::rememberCustomSize(std::int64_t bytes)
{
    comboSize->setItemData(0, QVariant::fromValue<qint64>(bytes));
}

QString Form1::workingDirectory() const
{
    return TxtWorkDirectory->text();
}

void Form1::setWorkingDirectory(const QString& directory)
{
    TxtWorkDirectory->setText(directory);
    // The start of a long path says most; the tooltip holds all of it.
    TxtWorkDirectory->setCursorPosition(0);
}

// Takes over a newly chosen folder: box, store and recent list. setWorkingDirectory changes just
// the box, which is all Form_Load needs for a value that comes from the store.
void Form1::useWorkingDirectory(const QString& directory)
{
    setWorkingDirectory(directory);
    m_context.settings.write(settings::key::kWorkingDirectory, directory);
    settings::rememberRecent(m_context.settings, settings::RecentKind::Folders, directory);
    refreshRecentLists();
}

void Form1::useSourceFile(const QString& path)
{
    txtSourceFile->setText(path);
    m_context.settings.write(settings::key::kLastSlicedFile, path);
    // Must precede refreshRecentLists, which reads the entries back from the store.
    settings::rememberRecent(m_context.settings, settings::RecentKind::Files, path);
    refreshRecentLists();
    // The next file dialog then opens beside this file.
    m_commonDialogFolder = QFileInfo(path).absolutePath();
}

void Form1::openPath(const QString& path)
{
    // A path that does not exist is no directory either, so it goes in as a source file.
    if (QFileInfo(path).isDir())
        useWorkingDirectory(path);
    else
        useSourceFile(path);
}

void Form1::resetProgress()
{
    PBCurrent->setValue(0);
    PBTotal->setValue(0);
}

namespace {

// A bar counts in int; a longer range is scaled down so that the bar still
// fills in proportion.
void showOnBar(QProgressBar& bar, std::int64_t maximum, std::int64_t value)
{
    // A maximum of 0 would give the range 0 to 0, which QProgressBar shows as a busy indicator.
    maximum = std::max<std::int64_t>(maximum, 1);
    value = std::clamp<std::int64_t>(value, 0, maximum);
    constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
    // Rounded up, so that the scaled maximum fits into int: 5,000,000,000 gives a scale of 3 and a
    // maximum of 1,666,666,666. Up to 2,147,483,647 the scale is 1 and the figures pass unchanged.
    const std::int64_t scale = (maximum + kLargest - 1) / kLargest;
    // Set before the value, because QProgressBar ignores a value beyond its maximum.
    bar.setMaximum(static_cast<int>(maximum / scale));
    bar.setValue(static_cast<int>(value / scale));
}

} // namespace

void Form1::showTotalProgress(std::int64_t maximum, std::int64_t value)
{
    showOnBar(*PBTotal, maximum, value);
    m_launcherProgress.show(maximum, value);
}

void Form1::showChunkProgress(std::int64_t maximum, std::int64_t value)
{
    showOnBar(*PBCurrent, maximum, value);
}

void Form1::clearChunkProgress()
{
    PBCurrent->setValue(0);
}

void Form1::showChunkCounter(const QString& text)
{
    XLoopLabel->setText(text);
}

// Sets the flag and learns its old value in one step. A call during a run gets false and changes
// nothing; only a caller that got true may call endRun, or it would end the other's run.
bool Form1::beginRun()
{
    if (std::exchange(m_runInProgress, true))
        return false;
    // A confirmation left from an earlier run must not count for this one.
    m_cancelConfirmed = false;
    return true;
}

void Form1::endRun()
{
    // Cleared before the queued close arrives; closeEvent would otherwise refuse it as a close
    // during a run.
    m_runInProgress = false;
    m_launcherProgress.hide();
    // A run remembers the file and the folder it used.
    refreshRecentLists();
    // The window was closed during the run and its cancel confirmed: it
    // closes now that the run has let go of its files.
    if (std::exchange(m_closeAfterRun, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Reading the request also clears it, so a click is reported once and the caller has to act on a
// true result.
bool Form1::takeCancelRequest()
{
    return std::exchange(m_cancelRequested, false);
}

void Form1::setBackgroundPicture(const QPixmap& picture, bool stretch)
{
    Image1->setGeometry(0, 0, width(), height());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without stretching, the picture keeps its own size from the top left corner and is cut off
    // at the window's edge.
    Image1->setScaledContents(stretch);
    Image1->setPixmap(picture);
    Image1->lower();
}

QPixmap Form1::backgroundPicture() const
{
    return Image1->pixmap();
}

bool Form1::backgroundStretched() const
{
    return Image1->hasScaledContents();
}

void Form1::setCaptionColour(std::int32_t colour)
{
    for (QLabel* label : {lblFileToSlice, Label2, Label3, Label4, Label5, XLoopLabel})
        setForeColour(*label, colour);
}

// One label answers for the captions, since setCaptionColour gives them all the same colour.
std::int32_t Form1::captionColour() const
{
    return foreColour(*lblFileToSlice);
}

void Form1::setButtonColour(std::int32_t colour)
{
    for (QPushButton* button : {btnAbout, BtnBrowse, BtnBrowse2, BtnCancel, btnOptions,
                                btnSelectFile, btnSetWorkingDirectory, btnSlicefile, btnSplicefile})
        setBackColour(*button, colour);
}

// Read from a single button, as setButtonColour colours the nine together.
std::int32_t Form1::buttonColour() const
{
    return backColour(*btnAbout);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // A press in the size box puts the separators back into a typed number: "1457664" becomes
    // "1,457,664". Text that is not a whole number stays as it is.
    if (watched == txtSliceSize && event->type() == QEvent::MouseButtonPress) {
        if (const auto bytes = settings::parseWholeNumber(txtSliceSize->text()))
            txtSliceSize->setText(settings::formatCount(*bytes));
    }
    // The press is passed on, so it still places the cursor in the box.
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // During a run, closing asks the run's cancel question first: ending at
    // once would leave a half-written chunk set without a word.
    if (m_runInProgress) {
        event->ignore();
        // Once a close has been confirmed, further attempts during the same run are ignored
        // without asking again. The confirmed one leaves a cancel request for the run, and endRun
        // closes the window afterwards.
        if (!m_closeAfterRun && askToCancel(*this)) {
            m_cancelRequested = true;
            m_cancelConfirmed = true;
            m_closeAfterRun = true;
        }
        return;
    }
    // An upload stops as a run does: after the same question.
    if (uploadWatcher().busy()) {
        event->ignore();
        // The watcher ends the program itself once the upload has stopped, so the ignored close is
        // not repeated.
        if (askCancelQuestion(m_context.services, this))
            uploadWatcher().cancelThenEndProgram();
        return;
    }
    event->accept();
    m_context.services.endProgramNow();
}

// Answers both the entering drag and the drop, so the two follow the same rules. Accepting the
// event is part of the test; a refused one is left untouched.
bool Form1::takesDrop(QDropEvent& event) const
{
    // Refused while the controls are locked, as the boxes are then. Only
    // ever a copy: a file manager removes the original of a drop taken as
    // a move.
    if (droppedPath(event.mimeData()).isEmpty() || !txtSourceFile->isEnabled() ||
        !(event.possibleActions() & Qt::CopyAction))
        return false;
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    takesDrop(*event);
}

void Form1::dropEvent(QDropEvent* event)
{
    // Tested again, since the controls may have been locked after the drag entered the window.
    if (takesDrop(*event))
        openPath(droppedPath(event->mimeData()));
}

void Form1::btnSelectFile_Click()
{
    const auto chosen = m_context.services.chooseFileToOpen(
        this, kFileDialogTitle, kFileDialogFilter, m_commonDialogFolder);
    if (!chosen)
        return;
    useSourceFile(*chosen);
}

void Form1::btnSetWorkingDirectory_Click()
{
    // The chooser gets the form to work on, so the result of exec is not looked at here.
    FrmBrowse chooser(*this);
    chooser.exec();
}

void Form1::btnSlicefile_Click()
{
    SliceFile(*this);
}

void Form1::btnSplicefile_Click()
{
    SpliceFile(*this);
}

void Form1::btnOptions_Click()
{
    optionsDialog().exec();
}

void Form1::btnAbout_Click()
{
    frmAbout about(m_context, this);
    about.exec();
}

// The options dialog is loaded hidden for it when needed, as its timer is.
UploadWatcher& Form1::uploadWatcher()
{
    return *m_optionsDialog.get().uploadWatcher;
}

} // namespace quarvel::ui
