#include "ui/windows/FtpOptionsTab.h"

#include "settings/ContactDetails.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/FrmOptionsControls.h"

#include "ftp/UploadTarget.h"

#include <QComboBox>

namespace quarvel::ui {
namespace {

const QString kHost = QStringLiteral("FTPhost");
const QString kUserId = QStringLiteral("FTPuserID");
const QString kSavePassword = QStringLiteral("FTPsavepassword");
const QString kPassword = QStringLiteral("FTPpassword");
const QString kRemoteDirectory = QStringLiteral("FTPremotedirectory");
const QString kAnonymous = QStringLiteral("FTPanonymous");
const QString kSliceToFtp = QStringLiteral("SliceToFTP");
const QString kHtmlLinks = QStringLiteral("HTMLlinks");
const QString kSecurity = QStringLiteral("FTPsecurity");
const QString kHostKey = QStringLiteral("FTPhostkey");
const QString kCaFile = QStringLiteral("FTPcafile");

const QString kNotStored = QStringLiteral("notstored");
const QString kInitialPassword = QStringLiteral("FTP Password");
const QString kAnonymousUser = QStringLiteral("anonymous");
// The bullet of the Windows code page, U+2022, instead of the style's dot.
const QString kMaskStyle = QStringLiteral("lineedit-password-character: 8226");

struct SecurityChoice
{
    const char* stored;
    const char* shown;
};
// The first is the default: a login never goes out in clear unasked.
constexpr SecurityChoice kSecurityChoices[] = {
    {"tls", "Require TLS"}, {"tls-if-offered", "TLS if offered"}, {"none", "No TLS"}};

bool isSlash(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

FtpOptionsTab::FtpOptionsTab(AppContext& context, QPoint pageOrigin, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ftpOptionsTab"));
    createControls(pageOrigin);
    connect(chkAnonymousLogin, &QCheckBox::stateChanged, this,
            &FtpOptionsTab::chkAnonymousLogin_Click);
    connect(chkEnableSliceToFTP, &QCheckBox::stateChanged, this,
            &FtpOptionsTab::chkEnableSliceToFTP_Click);
    connect(txtFTPHost, &QLineEdit::textChanged, this, &FtpOptionsTab::showConnectionKind);
    connect(cboFTPSecurity, &QComboBox::currentIndexChanged, this,
            &FtpOptionsTab::showConnectionKind);
    showConnectionKind();
}

void FtpOptionsTab::createControls(QPoint pageOrigin)
{
    const PagePlaces onPage(pageOrigin);
    const QFont boxFont = arialFont(9.75);
    lblFTPHost =
        captionLabel(this, "lblFTPHost", QStringLiteral("FTP Host"), onPage(240, 540, 885, 285));
    txtFTPHost = textBox(this, "txtFTPHost", QStringLiteral("Name or I.P. of the FTP server"),
                         onPage(240, 840, 2175, 360), boxFont);
    lblRemoteDirectory =
        captionLabel(this, "lblRemoteDirectory", QStringLiteral("Remote Directory"),
                     onPage(2880, 555, 1650, 285));
    txtRemoteDirectory = textBox(this, "txtRemoteDirectory",
                                 QStringLiteral("Remote directory to place the file slices in"),
                                 onPage(2880, 840, 2175, 360), boxFont);
    lblUserID =
        captionLabel(this, "lblUserID", QStringLiteral("User ID"), onPage(240, 1290, 765, 285));
    txtFTPUserID = textBox(this, "txtFTPUserID", QStringLiteral("UserID for the FTP server"),
                           onPage(240, 1560, 2175, 360), boxFont);
    chkAnonymousLogin = captionCheckBox(this, "chkAnonymousLogin", QStringLiteral("Anonymous"),
                                        QStringLiteral("Log on with anonymous access"),
                                        onPage(2880, 1560, 1455, 285));
    lblFTPPassword = captionLabel(this, "lblFTPPassword", QStringLiteral("Password"),
                                  onPage(240, 2010, 840, 285));
    txtFTPPassword =
        textBox(this, "txtFTPPassword", QStringLiteral("Password to access the FTP server"),
                onPage(240, 2280, 2175, 360), boxFont);
    txtFTPPassword->setText(kInitialPassword);
    txtFTPPassword->setEchoMode(QLineEdit::Password);
    txtFTPPassword->setStyleSheet(kMaskStyle);
    chkSavePassword = captionCheckBox(this, "chkSavePassword", QStringLiteral("Save Password"),
                                      QStringLiteral("Save your password in the registry"),
                                      onPage(2880, 2280, 1815, 285));
    chkEnableSliceToFTP =
        captionCheckBox(this, "chkEnableSliceToFTP", QStringLiteral("Enable Slice to FTP"),
                        QStringLiteral("Allows you to send the file slices to an FTP server"),
                        onPage(240, 2880, 2295, 285));
    chkGenerateHTML = captionCheckBox(
        this, "chkGenerateHTML", QStringLiteral("Generate a Page of HTML links"),
        QStringLiteral("Creates a 'Links.htm' file with links to the file slices on an FTP "
                       "server"),
        onPage(240, 3120, 3615, 285));
    chkGenerateHTML->setEnabled(false);

    // The connection's protection, in the free room of the right column:
    // two lines between the remote directory and "Anonymous".
    lblClearTextWarning = placeControl(
        new QLabel(QStringLiteral("Without TLS the password can travel in clear"), this),
        "lblClearTextWarning", onPage(2880, 1200, 2535, 360));
    lblClearTextWarning->setFont(namedFont(QStringLiteral("Arial"), 7.5, true));
    lblClearTextWarning->setWordWrap(true);
    lblClearTextWarning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblClearTextWarning->setStyleSheet(QStringLiteral("color: #c00000"));
    cboFTPSecurity =
        placeControl(new QComboBox(this), "cboFTPSecurity", onPage(2880, 1920, 2415, 315));
    cboFTPSecurity->setFont(boxFont);
    cboFTPSecurity->setToolTip(QStringLiteral("How the connection to the FTP server is protected"));
    for (const SecurityChoice& choice : kSecurityChoices)
        cboFTPSecurity->addItem(QString::fromLatin1(choice.shown),
                                QString::fromLatin1(choice.stored));
    txtFTPHostKey = textBox(this, "txtFTPHostKey",
                            QStringLiteral("The SFTP server's key, remembered when you first "
                                           "trusted it (SHA256:...)"),
                            onPage(2880, 1920, 2415, 315), boxFont);
    txtFTPHostKey->setPlaceholderText(QStringLiteral("Host key (SHA256:...)"));
    txtFTPCaFile = textBox(this, "txtFTPCaFile",
                           QStringLiteral("A file of extra certificates (PEM) to trust for the "
                                          "FTP server, beside the system's"),
                           onPage(2880, 2640, 2415, 315), boxFont);
    txtFTPCaFile->setPlaceholderText(QStringLiteral("Extra CA certificates file"));
}

void FtpOptionsTab::load()
{
    const settings::SettingsStore& settings = m_context.settings;
    txtFTPHost->setText(settings.ReadSetting(kHost, kNotStored));
    txtFTPUserID->setText(settings.ReadSetting(kUserId, ""));
    if (settings::toCheckState(settings.ReadSetting(kSavePassword, 0), 0) == 1) {
        txtFTPPassword->setText(settings.ReadSetting(kPassword, kNotStored));
        chkSavePassword->setChecked(true);
    } else {
        chkSavePassword->setChecked(false);
    }
    txtRemoteDirectory->setText(settings.ReadSetting(kRemoteDirectory, ""));
    setStoredState(chkAnonymousLogin,
                   settings::toCheckState(settings.ReadSetting(kAnonymous, 0), 0));
    setStoredState(chkEnableSliceToFTP,
                   settings::toCheckState(settings.ReadSetting(kSliceToFtp, 0), 0));
    setStoredState(chkGenerateHTML, settings::toCheckState(settings.ReadSetting(kHtmlLinks, 0), 0));

    const int security = cboFTPSecurity->findData(settings.ReadSetting(kSecurity, "tls"));
    cboFTPSecurity->setCurrentIndex(security < 0 ? 0 : security);
    m_loadedHostKey = settings.ReadSetting(kHostKey, "");
    txtFTPHostKey->setText(m_loadedHostKey);
    txtFTPCaFile->setText(settings.ReadSetting(kCaFile, ""));

    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != chkGenerateHTML)
            control->setEnabled(true);
}

void FtpOptionsTab::chkAnonymousLogin_Click()
{
    if (chkAnonymousLogin->checkState() == Qt::Checked) {
        txtFTPPassword->setEchoMode(QLineEdit::Normal);
        txtFTPPassword->setText(QString::fromLatin1(settings::kAnonymousFtpPassword));
        txtFTPUserID->setText(kAnonymousUser);
    } else {
        txtFTPPassword->setEchoMode(QLineEdit::Password);
        txtFTPPassword->clear();
        txtFTPUserID->clear();
    }
    showConnectionKind();
}

void FtpOptionsTab::chkEnableSliceToFTP_Click()
{
    switch (chkEnableSliceToFTP->checkState()) {
    case Qt::Checked:
        chkGenerateHTML->setEnabled(true);
        break;
    case Qt::Unchecked:
        chkGenerateHTML->setEnabled(false);
        break;
    case Qt::PartiallyChecked:
        break;
    }
}

void FtpOptionsTab::showConnectionKind()
{
    // The upload's own reading of the host text decides, so the box shows
    // what the upload will do.
    const auto target = ftp::UploadTarget::parse(txtFTPHost->text().toStdString(), "");
    const bool sftp = target && target.value().scheme() == ftp::UploadTarget::Scheme::Sftp;
    cboFTPSecurity->setVisible(!sftp);
    txtFTPHostKey->setVisible(sftp);
    const bool secured = sftp || cboFTPSecurity->currentIndex() == 0;
    lblClearTextWarning->setVisible(!secured && chkAnonymousLogin->checkState() != Qt::Checked);
}

void FtpOptionsTab::save()
{
    trimRemoteDirectory();
    checkFtpOptions();
    settings::SettingsStore& settings = m_context.settings;
    settings.WriteSetting(kHost, txtFTPHost->text());
    settings.WriteSetting(kUserId, txtFTPUserID->text());
    settings.WriteSetting(kPassword,
                          chkSavePassword->isChecked() ? txtFTPPassword->text() : QString());
    settings.WriteSetting(kRemoteDirectory, txtRemoteDirectory->text());
    settings.WriteSetting(kAnonymous, stateText(chkAnonymousLogin));
    settings.WriteSetting(kSavePassword, stateText(chkSavePassword));
    settings.WriteSetting(kSliceToFtp, stateText(chkEnableSliceToFTP));
    settings.WriteSetting(kHtmlLinks, stateText(chkGenerateHTML));
    settings.WriteSetting(kSecurity, cboFTPSecurity->currentData().toString());
    // The upload remembers a key it was told to trust while this dialog
    // stood loaded; only the user's own change replaces it.
    if (txtFTPHostKey->text() != m_loadedHostKey) {
        m_loadedHostKey = txtFTPHostKey->text();
        settings.WriteSetting(kHostKey, m_loadedHostKey.trimmed());
    }
    settings.WriteSetting(kCaFile, txtFTPCaFile->text());
}

// At most one separator goes from each end: "//a//" keeps "/a/".
void FtpOptionsTab::trimRemoteDirectory()
{
    QString directory = txtRemoteDirectory->text();
    if (!directory.isEmpty() && isSlash(directory.front()))
        directory.remove(0, 1);
    if (!directory.isEmpty() && isSlash(directory.back()))
        directory.chop(1);
    txtRemoteDirectory->setText(directory);
}

// Each box is read afresh, so a refused host leaves the user unchecked: at
// most one message.
void FtpOptionsTab::checkFtpOptions()
{
    if (chkEnableSliceToFTP->isChecked() && txtFTPHost->text().isEmpty())
        refuseFtp(QStringLiteral("hostname"), QStringLiteral("FTP Hostname Missing"));
    if (chkEnableSliceToFTP->isChecked() && txtFTPUserID->text().isEmpty())
        refuseFtp(QStringLiteral("UserID"), QStringLiteral("FTP UserID Missing"));
}

void FtpOptionsTab::refuseFtp(const QString& missing, const QString& title)
{
    m_context.services.showMessage(
        this,
        QStringLiteral("Slice to FTP is enabled, but you have not specified a %1 !").arg(missing) +
            kNewLine + kNewLine + QStringLiteral("Slice to FTP will now be disabled"),
        title, MessageIcon::Exclamation, MessageButtons::Ok);
    chkEnableSliceToFTP->setChecked(false);
}

} // namespace quarvel::ui
