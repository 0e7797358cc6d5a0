#include "windows/FrmBrowse.h"

#include "desktop/UiServices.h"
#include "settings/SettingsStore.h"
#include "windows/DirectoryList.h"
#include "windows/Fonts.h"
#include "windows/Form1.h"
#include "windows/PlaceControl.h"
#include "windows/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace quarvel::ui {
namespace {

const QString kSystemRoot = QStringLiteral("/");

bool liesOn(const QString& path, const QString& root)
{
    if (root == kSystemRoot || path == root)
        return true;
    const QString withSeparator = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(withSeparator);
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
    Form_Load();
    connect(Drive1, &QComboBox::currentIndexChanged, this, &FrmBrowse::Drive1_Change);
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
        Drive1->addItem(label, volume.rootPath);
    }
    Dir1 = placeControl(new DirectoryList(this), "Dir1", twipsRect(0, 360, 3375, 2115));
    BtnOk = placeControl(new QPushButton(QStringLiteral("Ok"), this), "BtnOk",
                         twipsRect(1440, 2640, 855, 375));
    BtnCancel = placeControl(new QPushButton(QStringLiteral("Cancel"), this), "BtnCancel",
                             twipsRect(2400, 2640, 855, 375));
    for (QPushButton* button : {BtnOk, BtnCancel}) {
        button->setFont(captionFont());
        button->setAutoDefault(false);
    }
    BtnOk->setDefault(true);
}

void FrmBrowse::Form_Load()
{
    Dir1->setPath(QDir::currentPath());
    Drive1->setCurrentIndex(volumeIndexOf(QDir::currentPath()));
    const QString stored =
        m_form.context().settings.ReadSetting(QStringLiteral("Working Directory"), "");
    if (!stored.isEmpty() && QFileInfo::exists(stored))
        Dir1->setPath(stored);
}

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
            return;
        }
    }
    // Any other failure leaves the list where it was, without a message.
    Dir1->setPath(root);
}

void FrmBrowse::BtnOk_Click()
{
    m_form.setWorkingDirectory(Dir1->path());
    m_form.context().settings.WriteSetting(QStringLiteral("Working Directory"), Dir1->path());
    accept();
}

} // namespace quarvel::ui
