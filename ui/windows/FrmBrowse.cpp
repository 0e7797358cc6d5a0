/*
 * Lets the user pick a working directory from a volume box and a folder list, and hands the choice
 * to the main window. The constructor builds the controls, widens the dialog for its title, sets
 * the starting folder and only then connects the signals. Choosing a volume moves the folder list
 * to its root once the volume is ready. The folder list's highlighted path is what both Ok and New
 * folder work from. The form, its settings and its desktop services are reached through the form
 * reference, and the form changes only on Ok.
 */
#include "ui/windows/FrmBrowse.h"

#include "settings/SettingsStore.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/DirectoryList.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/Form1.h"
#include "ui/windows/PlaceControl.h"
#include "ui/windows/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quarvel::ui {
namespace {

const QString kSystemRoot = QStringLiteral("/");

// Compares text only, so both paths must be spelt the same way. The added separator keeps a volume
// from claiming a sibling with a longer name: "/media/usb" holds "/media/usb/docs" but not
// "/media/usb2".
bool liesOn(const QString& path, const QString& root)
{
    if (root == kSystemRoot || path == root)
        return true;
    const QString withSeparator = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(withSeparator);
}

// Why name cannot be a new folder's name; empty when it can.
QString folderNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Please type a name for the new folder.");
    // These names would lead out of the parent folder or denote an existing one, and a null
    // character could cut the native path short.
    if (name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar::Null))
        return QStringLiteral("A folder cannot be named \"%1\".").arg(name);
    return {};
}

// What the new folder's making went wrong with; empty when it was made.
QString makeFolder(const QString& path)
{
    std::error_code error;
    // The call returns false without setting error when the directory is already there, so that
    // case needs its own text below. It makes one level only; the parent must exist.
    if (std::filesystem::create_directory(toNativePath(path), error))
        return {};
    if (error)
        return QString::fromStdString(error.message());
    return QStringLiteral("It exists already.");
}

// Window managers draw titles in a font of their own, commonly larger and
// bold, beside their buttons: room for both, guessed from the desktop's font.
int titleBarWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // The floor of 11 also covers a font sized in pixels, for which pointSizeF() gives -1.
    font.setPointSizeF(std::max(font.pointSizeF(), 11.0));
    constexpr int kButtonsAndEdges = 2 * 40;
    return QFontMetrics(font).horizontalAdvance(title) + kButtonsAndEdges;
}

} // namespace

FrmBrowse::FrmBrowse(Form1& form)
    // No close box: only the two buttons (and Escape) end the choice.
    : QDialog(&form, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_form(form)
{
    setObjectName(QStringLiteral("FrmBrowse"));
    setWindowTitle(QStringLiteral("Select working directory."));
    setFixedSize(twips(3390), twips(3105));
    createControls();
    fitTitle();
    Form_Load();
    // Connected after Form_Load, because filling the box and choosing its first index there would
    // otherwise run Drive1_Change and replace the starting folder with a volume's root.
    connect(Drive1, &QComboBox::currentIndexChanged, this, &FrmBrowse::Drive1_Change);
    connect(BtnNewFolder, &QPushButton::clicked, this, &FrmBrowse::BtnNewFolder_Click);
    connect(BtnOk, &QPushButton::clicked, this, &FrmBrowse::BtnOk_Click);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmBrowse::createControls()
{
    Drive1 = placeControl(new QComboBox(this), "Drive1", twipsRect(0, 0, 3375, 315));
    for (const Volume& volume : m_form.context().services.mountedVolumes()) {
        const QString label =
            volume.displayName == volume.rootPath
                ? volume.rootPath
                : volume.rootPath + QStringLiteral(" [") + volume.displayName + QLatin1Char(']');
        // The label is for display only; the handlers read the root path from the item's data.
        Drive1->addItem(label, volume.rootPath);
    }
    Dir1 = placeControl(new DirectoryList(this), "Dir1", twipsRect(0, 360, 3375, 2115));
    BtnNewFolder = placeControl(new QPushButton(QStringLiteral("New folder"), this), "BtnNewFolder",
                                twipsRect(60, 2640, 1320, 375));
    BtnOk = placeControl(new QPushButton(QStringLiteral("Ok"), this), "BtnOk",
                         twipsRect(1440, 2640, 855, 375));
    BtnCancel = placeControl(new QPushButton(QStringLiteral("Cancel"), this), "BtnCancel",
                             twipsRect(2400, 2640, 855, 375));
    for (QPushButton* button : {BtnNewFolder, BtnOk, BtnCancel}) {
        button->setFont(captionFont());
        // Without this, a focused button would become the default and take Enter from Ok.
        button->setAutoDefault(false);
    }
    BtnOk->setDefault(true);
}

void FrmBrowse::fitTitle()
{
    // If the title needs 300 pixels and the dialog has 230, extra is 70: both lists grow by 70, Ok
    // and Cancel move right by 70, and New folder stays at the left.
    const int extra = titleBarWidth(windowTitle()) - width();
    if (extra <= 0)
        return;
    setFixedWidth(width() + extra);
    for (QWidget* list : {static_cast<QWidget*>(Drive1), static_cast<QWidget*>(Dir1)})
        list->resize(list->width() + extra, list->height());
    for (QPushButton* button : {BtnOk, BtnCancel})
        button->move(button->x() + extra, button->y());
}

void FrmBrowse::Form_Load()
{
    // Set first as the fallback for a stored directory that is empty or no longer exists.
    Dir1->setPath(QDir::currentPath());
    Drive1->setCurrentIndex(volumeIndexOf(QDir::currentPath()));
    const QString stored =
        m_form.context().settings.read(settings::key::kWorkingDirectoryInChooser);
    if (!stored.isEmpty() && QFileInfo::exists(stored))
        Dir1->setPath(stored);
}

// The longest matching root wins, since "/" matches every path: for "/media/usb/docs",
// "/media/usb" (10 characters) beats "/" (1). Gives -1 when no listed volume holds the path, which
// leaves the box with no selection.
int FrmBrowse::volumeIndexOf(const QString& path) const
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int index = 0; index < Drive1->count(); ++index) {
        const QString root = Drive1->itemData(index).toString();
        if (liesOn(path, root) && root.size() > bestLength) {
            best = index;
            bestLength = root.size();
        }
    }
    return best;
}

void FrmBrowse::Drive1_Change()
{
    const QString root = Drive1->currentData().toString();
    UiServices& services = m_form.context().services;
    while (!services.isVolumeReady(root)) {
        const MessageAnswer answer = services.showMessage(
            this, QStringLiteral("The drive is not ready"), QStringLiteral("Error !"),
            MessageIcon::Critical, MessageButtons::RetryCancel);
        if (answer != MessageAnswer::Retry) {
            // Runs this handler again, for the volume that holds the system.
            Drive1->setCurrentIndex(volumeIndexOf(kSystemRoot));
            // The nested call has dealt with the list by now; going on would set it to root, which
            // still names the volume that is not ready.
            return;
        }
    }
    // Any other failure leaves the list where it was, without a message.
    Dir1->setPath(root);
}

void FrmBrowse::BtnNewFolder_Click()
{
    const QString parentPath = Dir1->highlightedPath();
    UiServices& services = m_form.context().services;
    const auto name = services.askText(this, QStringLiteral("New folder"),
                                       QStringLiteral("Name of the new folder in ") + parentPath +
                                           QLatin1Char(':'));
    if (!name)
        return;
    // Only joins the text. A name such as "/tmp" would replace the parent altogether, but the name
    // check rejects it before anything is made.
    const QString path = QDir(parentPath).filePath(*name);
    QString problem = folderNameProblem(*name);
    if (problem.isEmpty())
        problem = makeFolder(path);
    if (!problem.isEmpty()) {
        services.showMessage(this,
                             QStringLiteral("The new folder could not be made in ") + parentPath +
                                 kNewLine + problem,
                             QStringLiteral("Error !"), MessageIcon::Critical, MessageButtons::Ok);
        return;
    }
    // Shown and highlighted, so that Ok takes it.
    Dir1->setPath(parentPath);
    Dir1->highlight(path);
}

void FrmBrowse::BtnOk_Click()
{
    m_form.useWorkingDirectory(Dir1->highlightedPath());
    accept();
}

} // namespace quarvel::ui
