/*
 * Shows a mail message before it goes out, with the body as the only part that can be edited. The
 * constructor copies the message into m_message and fills the controls from that copy. Send and
 * Cancel merely end the dialog as accepted or rejected; the caller then fetches the result with
 * message(), and nothing is sent here.
 */
#include "ui/windows/ComposeMailDialog.h"

#include "settings/SettingValues.h"

#include "core/FileOps.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quarvel::ui {
namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// "Chunk3 (1,457,664 bytes)": the name the recipient gets and what it weighs.
QString attachmentLine(const mail::MailAttachment& attachment)
{
    // An attachment whose length cannot be had is still listed, with "cannot be read" in place of
    // the size.
    const auto length = core::fileLength(attachment.path);
    const QString size = length ? settings::formatCount(length.value()) + QStringLiteral(" bytes")
                                : QStringLiteral("cannot be read");
    return fromUtf8(attachment.name) + QStringLiteral(" (") + size + QLatin1Char(')');
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name, const std::string& text)
{
    auto* box = new QLineEdit(fromUtf8(text), parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    // Shows a long text from its start; a QLineEdit otherwise leaves the cursor, and with it the
    // view, at the end.
    box->setCursorPosition(0);
    return box;
}

} // namespace

ComposeMailDialog::ComposeMailDialog(const mail::MailMessage& message, QWidget* parent)
    : QDialog(parent), m_message(message)
{
    setObjectName(QStringLiteral("ComposeMailDialog"));
    setWindowTitle(fromUtf8(message.subject));
    createControls();
    connect(btnSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text is what the user can change, so typing starts there and not in the read-only
    // recipient box.
    txtMessage->setFocus();
}

void ComposeMailDialog::createControls()
{
    auto* form = new QFormLayout(this);
    txtTo = readOnlyBox(this, "txtTo", m_message.to);
    form->addRow(QStringLiteral("To:"), txtTo);
    txtSubject = readOnlyBox(this, "txtSubject", m_message.subject);
    form->addRow(QStringLiteral("Subject:"), txtSubject);

    txtMessage = new QPlainTextEdit(fromUtf8(m_message.text), this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    // Tab moves on towards the buttons instead of putting a tab character into the message.
    txtMessage->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Message:"), txtMessage);

    lstAttachments = new QListWidget(this);
    lstAttachments->setObjectName(QStringLiteral("lstAttachments"));
    for (const mail::MailAttachment& attachment : m_message.attachments)
        lstAttachments->addItem(attachmentLine(attachment));
    // As tall as its lines: a chunk message has one, the kit three.
    lstAttachments->setFixedHeight(lstAttachments->sizeHintForRow(0) * 3 +
                                   2 * lstAttachments->frameWidth());
    form->addRow(QStringLiteral("Attached:"), lstAttachments);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSend = new QPushButton(QStringLiteral("Send"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    // Enter in a read-only box sends; in the message box it stays a line break.
    btnSend->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    resize(sizeHint().expandedTo(QSize(480, 0)));
}

// Only the text is replaced; recipient, subject and attachments come from the stored copy,
// whatever their controls show.
mail::MailMessage ComposeMailDialog::message() const
{
    mail::MailMessage edited = m_message;
    edited.text = txtMessage->toPlainText().toStdString();
    return edited;
}

} // namespace quarvel::ui
