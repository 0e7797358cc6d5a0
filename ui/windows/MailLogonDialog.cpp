/*
 * Builds the logon dialog and turns a mail profile into control contents and back. fill puts the
 * given profile into the boxes, and profile() reads them again for the test and for the check on
 * saving. A known password bypasses the boxes: it waits in m_knownPassword and comes back when
 * nothing is typed. The port box and the security list are tied through m_shownDefaultPort, the
 * usual port of the security last shown. Results and errors appear in lblResult.
 */
#include "ui/windows/MailLogonDialog.h"

#include "transfer/CertificateFile.h"
#include "ui/windows/FrmOptionsControls.h"
#include "ui/windows/MailErrorText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace quarvel::ui {
namespace {

struct SecurityChoice
{
    mail::MailSecurity security;
    const char* shown;
};
// The list shows the choices in this order; each item carries its enum value as data, so selecting
// and reading go by value, not by position.
constexpr SecurityChoice kSecurityChoices[] = {{mail::MailSecurity::StartTls, "STARTTLS"},
                                               {mail::MailSecurity::Tls, "TLS"},
                                               {mail::MailSecurity::None, "None (in clear)"}};

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Stands for a known password, which the box never holds.
const QString kKnownPasswordMask = QString(8, QChar(0x2022));

} // namespace

MailLogonDialog::MailLogonDialog(const mail::MailProfile& profile, MailLogonTest test,
                                 const MailLogonRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_test(std::move(test)), m_purpose(request.purpose),
      m_shownDefaultPort(mail::defaultMailPort(profile.security))
{
    setObjectName(QStringLiteral("MailLogonDialog"));
    setWindowTitle(QStringLiteral("Mail Logon"));
    // The control members have no value until this has run, so it comes before fill and the
    // connections.
    createControls(request.purpose);
    fill(profile);
    lblResult->setText(request.reason);
    // Connected after fill, so showing the stored security does not run securityChanged.
    connect(cboSecurity, &QComboBox::currentIndexChanged, this, &MailLogonDialog::securityChanged);
    connect(btnTest, &QPushButton::clicked, this, &MailLogonDialog::btnTest_Click);
    connect(btnAccept, &QPushButton::clicked, this, &MailLogonDialog::btnAccept_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps the dialog at its layout's size hint, so it grows when a long message wraps in
    // lblResult.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    focusFirstEmptyBox();
}

// Creates the controls from top to bottom, since Qt takes the default tab order from the order of
// creation. addRow captures row by reference, so each call moves on to the next grid row.
void MailLogonDialog::createControls(MailLogonPurpose purpose)
{
    const QFont boxFont = arialFont(9.75);
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto addRow = [&](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, this);
        label->setFont(captionFont());
        label->setBuddy(box);
        box->setFont(boxFont);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    };
    txtServer = new QLineEdit(this);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    txtServer->setToolTip(QStringLiteral("Name or address of the mail (SMTP) server"));
    addRow(QStringLiteral("Server"), txtServer);
    txtPort = new QSpinBox(this);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // The spin box clamps to this range, so a stored port of 0 would show as 1.
    txtPort->setRange(1, 65535);
    addRow(QStringLiteral("Port"), txtPort);
    cboSecurity = new QComboBox(this);
    cboSecurity->setObjectName(QStringLiteral("cboSecurity"));
    for (const SecurityChoice& choice : kSecurityChoices)
        cboSecurity->addItem(QString::fromLatin1(choice.shown), static_cast<int>(choice.security));
    addRow(QStringLiteral("Security"), cboSecurity);
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    addRow(QStringLiteral("User"), txtUser);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    addRow(QStringLiteral("Password"), txtPassword);
    txtFrom = new QLineEdit(this);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    txtFrom->setToolTip(QStringLiteral("The address your messages come from"));
    addRow(QStringLiteral("Sender address"), txtFrom);
    txtCaFile = new QLineEdit(this);
    txtCaFile->setObjectName(QStringLiteral("txtCaFile"));
    txtCaFile->setPlaceholderText(QStringLiteral("Extra CA certificates file"));
    txtCaFile->setToolTip(QStringLiteral(
        "A file of certificates (PEM) to trust beside the system's, for a server whose "
        "certificate the system does not know"));
    addRow(QStringLiteral("CA file"), txtCaFile);
    chkRememberPassword = new QCheckBox(QStringLiteral("Remember password"), this);
    chkRememberPassword->setObjectName(QStringLiteral("chkRememberPassword"));
    chkRememberPassword->setFont(captionFont());
    grid->addWidget(chkRememberPassword, row++, 1);
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    // A reason can hold the server's words; plain text keeps anything that looks like markup from
    // being rendered.
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setFixedWidth(360);
    grid->addWidget(lblResult, row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    btnTest = new QPushButton(QStringLiteral("Test"), this);
    btnAccept =
        new QPushButton(purpose == MailLogonPurpose::EditAccount ? QStringLiteral("Save")
                                                                 : QStringLiteral("Sign on"),
                        this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    for (QPushButton* button : {btnTest, btnAccept, btnCancel}) {
        button->setFont(captionFont());
        // An auto-default button would take over Enter while it has the focus; without that, Enter
        // keeps pressing btnAccept.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    btnAccept->setDefault(true);
    grid->addLayout(buttons, row, 0, 1, 2);
}

void MailLogonDialog::fill(const mail::MailProfile& profile)
{
    txtServer->setText(fromUtf8(profile.server));
    txtPort->setValue(profile.port);
    cboSecurity->setCurrentIndex(cboSecurity->findData(static_cast<int>(profile.security)));
    txtUser->setText(fromUtf8(profile.user));
    m_knownPassword = profile.password;
    if (!m_knownPassword.empty()) {
        txtPassword->setPlaceholderText(kKnownPasswordMask);
        txtPassword->setToolTip(
            QStringLiteral("The password given before stays unless you type a new one"));
    }
    txtFrom->setText(fromUtf8(profile.from));
    txtCaFile->setText(fromUtf8(profile.caFile));
    chkRememberPassword->setChecked(profile.rememberPassword);
}

// Server, sender and CA file lose the blanks at their ends; user and password are kept exactly as
// typed. With "abc" known, an empty password box gives "abc" and a typed "xyz" gives "xyz".
mail::MailProfile MailLogonDialog::profile() const
{
    mail::MailProfile result;
    result.server = txtServer->text().trimmed().toStdString();
    result.port = txtPort->value();
    result.security = static_cast<mail::MailSecurity>(cboSecurity->currentData().toInt());
    result.user = txtUser->text().toStdString();
    result.password =
        txtPassword->text().isEmpty() ? m_knownPassword : txtPassword->text().toStdString();
    result.from = txtFrom->text().trimmed().toStdString();
    result.rememberPassword = chkRememberPassword->isChecked();
    result.caFile = txtCaFile->text().trimmed().toStdString();
    return result;
}

// Looks through the boxes from top to bottom. The password box counts as filled when a password is
// known, although its text is empty; the CA file may stay empty and is left out. With nothing
// missing, Enter is enough to accept.
void MailLogonDialog::focusFirstEmptyBox()
{
    for (QLineEdit* box : {txtServer, txtUser, txtPassword, txtFrom}) {
        if (box->text().isEmpty() && (box != txtPassword || m_knownPassword.empty())) {
            box->setFocus();
            return;
        }
    }
    btnAccept->setFocus();
}

// A port left at the old security's usual one follows the new security.
void MailLogonDialog::securityChanged()
{
    const int usual =
        mail::defaultMailPort(static_cast<mail::MailSecurity>(cboSecurity->currentData().toInt()));
    // If the old usual port is 587 and the new one 465, a box showing 587 changes to 465, while a
    // port of 2525 typed by the user stays.
    if (txtPort->value() == m_shownDefaultPort)
        txtPort->setValue(usual);
    m_shownDefaultPort = usual;
}

void MailLogonDialog::btnTest_Click()
{
    lblResult->setText(QStringLiteral("Trying to sign on..."));
    // setText only schedules a paint, and the event loop gets to it after this handler, when
    // m_test has already finished; painting now shows the message during the trial.
    lblResult->repaint();
    const core::Status tried = m_test(profile());
    lblResult->setText(tried ? QStringLiteral("The logon worked.")
                             : numberedMailError(tried.error()));
}

// An empty CA file path needs no check. A file that cannot be read leaves the dialog open with the
// reason shown and the focus on its box, so nothing is handed back for storing.
void MailLogonDialog::btnAccept_Click()
{
    const std::string caFile = profile().caFile;
    if (m_purpose == MailLogonPurpose::EditAccount && !caFile.empty()) {
        if (const auto certificates = transfer::readCertificateFile(caFile); !certificates) {
            lblResult->setText(fromUtf8(certificates.error().describe()));
            txtCaFile->setFocus();
            return;
        }
    }
    accept();
}

} // namespace quarvel::ui
