/*
 * Lays out the FTP page and moves its values between the boxes and the settings store. The boxes
 * are the only working copy: load fills them, the handlers adjust them as the user types or ticks,
 * and save corrects them before writing them out. Setting a box from code runs the same handlers
 * as a click when its state changes, so the order of steps in load and save matters. The host text
 * decides whether the page shows the TLS choice or the SFTP host key.
 */
#include "ui/windows/FtpOptionsTab.h"

#include "settings/ContactDetails.h"
#include "settings/SecurityChoices.h"
#include "settings/SettingsStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/FrmOptionsControls.h"
#include "ui/windows/SettingProblemReport.h"

#include "ftp/UploadTarget.h"

#include <QComboBox>

namespace quarvel::ui {
namespace {

// Stands in the password box until load puts a saved password there; when none is saved it stays,
// drawn as bullets.
const QString kInitialPassword = QStringLiteral("FTP Password");
const QString kAnonymousUser = QStringLiteral("anonymous");
// The bullet of the Windows code page, U+2022, instead of the style's dot.
const QString kMaskStyle = QStringLiteral("lineedit-password-character: 8226");

// Pairs a security value with its text in the list; the word for the store comes from
// ftpSecurityWord instead. The order of the table below counts beyond the default, because
// showConnectionKind takes index 0 as the choice that needs no warning.
struct SecurityChoice
{
    ftp::FtpSecurity security;
    const char* shown;
};
// The first is the default: a login never goes out in clear unasked.
constexpr SecurityChoice kSecurityChoices[] = {{ftp::FtpSecurity::Tls, "Require TLS"},
                                               {ftp::FtpSecurity::TlsIfOffered, "TLS if offered"},
                                               {ftp::FtpSecurity::None, "No TLS"}};

// Both kinds of slash count as separators, so trimming turns "\pub/" into "pub".
bool isSlash(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

// The handlers are connected only after createControls, so the texts and items set there do not
// run them. context is kept by reference and has to outlive the page.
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
    // No signal has come yet, and the security list and the host key box lie on the same spot;
    // this call leaves just one of them showing.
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
    // The style sheet changes only the masking character; the echo mode decides whether the text
    // is masked, so the anonymous password can still be shown plainly.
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
    // Matches chkEnableSliceToFTP, which starts clear. Loading a stored 0 into that box changes
    // nothing and sends no signal, so this starting state is the one that stands.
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
    // Each item carries its stored word as data. load finds the item by that word and save reads
    // it back, so the shown texts can change without touching stored settings.
    for (const SecurityChoice& choice : kSecurityChoices)
        cboFTPSecurity->addItem(QString::fromLatin1(choice.shown),
                                settings::ftpSecurityWord(choice.security));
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

    lblStoredValueProblem =
        placeControl(new QLabel(this), "lblStoredValueProblem", onPage(240, 3390, 5175, 225));
    lblStoredValueProblem->setFont(namedFont(QStringLiteral("Arial"), 7, true));
    lblStoredValueProblem->setStyleSheet(QStringLiteral("color: #c00000"));
    lblStoredValueProblem->hide();
}

void FtpOptionsTab::load()
{
    namespace key = settings::key;
    const settings::SettingsStore& settings = m_context.settings;
    // Gathers trouble from the reads passed through take, namely the host, the password and the
    // security; the other reads do not reach the line under the page.
    settings::FirstProblem problems;
    txtFTPHost->setText(problems.take(settings.read(key::kFtpHostInOptions)));
    txtFTPUserID->setText(settings.read(key::kFtpUserId));
    // Only a stored 1 makes the password be read at all. With 0 or 2 the box keeps the text it had
    // and Save Password is cleared.
    if (settings.read(key::kFtpSavePassword).boxState() == 1) {
        txtFTPPassword->setText(problems.take(settings.read(key::kFtpPasswordInOptions)));
        chkSavePassword->setChecked(true);
    } else {
        chkSavePassword->setChecked(false);
    }
    txtRemoteDirectory->setText(settings.read(key::kFtpRemoteDirectory));
    // Has to follow the user and password above. With a stored 1 the box changes, and its handler
    // replaces both texts with the anonymous login; in the other order the stored texts would
    // overwrite that login. With a stored 0 on a new page nothing changes, and the loaded texts
    // stay.
    setStoredState(chkAnonymousLogin, settings.read(key::kFtpAnonymous).boxState());
    setStoredState(chkEnableSliceToFTP, settings.read(key::kSliceToFtp).boxState());
    setStoredState(chkGenerateHTML, settings.read(key::kHtmlLinks).boxState());

    const ftp::FtpSecurity security = problems.take(settings.read(key::kFtpSecurity));
    // findData gives -1 for a word that no item carries, and the list would then show no choice,
    // so each FtpSecurity value in use needs a row in kSecurityChoices.
    cboFTPSecurity->setCurrentIndex(cboFTPSecurity->findData(settings::ftpSecurityWord(security)));
    // Kept so that save can tell a key the user edited from one that was merely loaded.
    m_loadedHostKey = settings.read(key::kFtpHostKey);
    txtFTPHostKey->setText(m_loadedHostKey);
    txtFTPCaFile->setText(settings.read(key::kFtpCaFile));
    showStoredValueProblem(problems.problem());

    // chkGenerateHTML is left out because it follows chkEnableSliceToFTP, whose handler may just
    // have run; enabling it here would override that.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != chkGenerateHTML)
            control->setEnabled(true);
}

// The box shows its default in place of a stored value that cannot be used;
// the line under the page says so, naming the key, the value and the file.
void FtpOptionsTab::showStoredValueProblem(const std::optional<settings::SettingProblem>& problem)
{
    // Also hides the line again when a later load finds no problem.
    lblStoredValueProblem->setVisible(problem.has_value());
    if (!problem)
        return;
    lblStoredValueProblem->setText(problem->reason + QStringLiteral("; the default is shown"));
    lblStoredValueProblem->setToolTip(problem->describe());
}

void FtpOptionsTab::chkAnonymousLogin_Click()
{
    // Ticking overwrites whatever login was typed, and shows the password plainly because it is a
    // fixed text, not a secret. Any other state, grey included, masks the box and empties both
    // texts; the earlier login is not brought back.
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
    // Only the enabled state follows this box. The tick in chkGenerateHTML stays as it was, and
    // save stores it even while the box is disabled.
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
    // A host that cannot be parsed, such as one half typed, counts as not SFTP, so the security
    // list shows.
    const bool sftp = target && target.value().scheme() == ftp::UploadTarget::Scheme::Sftp;
    cboFTPSecurity->setVisible(!sftp);
    txtFTPHostKey->setVisible(sftp);
    // SFTP and "Require TLS" need no warning. "TLS if offered" at index 1 and "No TLS" at index 2
    // both bring it up, unless the login is anonymous and there is no private password to expose.
    const bool secured = sftp || cboFTPSecurity->currentIndex() == 0;
    lblClearTextWarning->setVisible(!secured && chkAnonymousLogin->checkState() != Qt::Checked);
}

void FtpOptionsTab::save()
{
    // Trimming and checking change the boxes, so they come before the writes. With Slice to FTP
    // ticked and no host, the check clears the tick and a 0 is stored.
    trimRemoteDirectory();
    checkFtpOptions();
    namespace key = settings::key;
    settings::SettingsStore& settings = m_context.settings;
    settings.write(key::kFtpHost, txtFTPHost->text());
    settings.write(key::kFtpUserId, txtFTPUserID->text());
    savePassword();
    settings.write(key::kFtpRemoteDirectory, txtRemoteDirectory->text());
    settings.write(key::kFtpAnonymous, storedState(chkAnonymousLogin));
    settings.write(key::kFtpSavePassword, storedState(chkSavePassword));
    settings.write(key::kSliceToFtp, storedState(chkEnableSliceToFTP));
    settings.write(key::kHtmlLinks, storedState(chkGenerateHTML));
    // A word that does not parse is stored as Tls, the strictest choice.
    settings.write(key::kFtpSecurity,
                   settings::parseFtpSecurity(cboFTPSecurity->currentData().toString())
                       .value_or(ftp::FtpSecurity::Tls));
    // The upload remembers a key it was told to trust while this dialog
    // stood loaded; only the user's own change replaces it.
    if (txtFTPHostKey->text() != m_loadedHostKey) {
        // Moved on to the new text so that a second Apply does not write it again over a key
        // remembered since. It keeps the box's text untrimmed, because that is what the next
        // comparison uses; only the store gets the trimmed key.
        m_loadedHostKey = txtFTPHostKey->text();
        settings.write(key::kFtpHostKey, m_loadedHostKey.trimmed());
    }
    settings.write(key::kFtpCaFile, txtFTPCaFile->text());
}

// A password the vault cannot protect is never stored empty in its place:
// the user may make a new key and have it stored, or keep the old value.
void FtpOptionsTab::savePassword()
{
    // With Save Password clear an empty text is written, so a password stored earlier does not
    // stay behind.
    const QString password = chkSavePassword->isChecked() ? txtFTPPassword->text() : QString();
    const auto problem = m_context.settings.writeSecret(settings::key::kFtpPassword, password);
    if (!problem)
        return;
    const QString title = QStringLiteral("Password Not Saved");
    // A true answer leads to one more attempt with the same password. If that fails too, it is
    // reported and the answer is dropped, so the user is never held in a loop.
    if (reportSettingProblem(m_context, this, *problem, title)) {
        if (const auto again =
                m_context.settings.writeSecret(settings::key::kFtpPassword, password))
            (void)reportSettingProblem(m_context, this, *again, title);
    }
}

// At most one separator goes from each end: "//a//" keeps "/a/".
void FtpOptionsTab::trimRemoteDirectory()
{
    QString directory = txtRemoteDirectory->text();
    if (!directory.isEmpty() && isSlash(directory.front()))
        directory.remove(0, 1);
    // Emptiness is tested again because the first step may have removed the only character: "/" is
    // empty by now, and back() must not be called on an empty string.
    if (!directory.isEmpty() && isSlash(directory.back()))
        directory.chop(1);
    txtRemoteDirectory->setText(directory);
}

// Each box is read afresh, so a refused host leaves the user unchecked: at
// most one message.
void FtpOptionsTab::checkFtpOptions()
{
    // isChecked is also true for a grey box, so a grey Slice to FTP is checked like a ticked one.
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
    // Clearing the tick also runs chkEnableSliceToFTP_Click, which disables the HTML links box.
    chkEnableSliceToFTP->setChecked(false);
}

} // namespace quarvel::ui
