#pragma once

#include "mail/MailMessage.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quarvel::ui {

// The message of a slice run as it will go out, shown before it is sent:
// the recipient, the subject and the attachments as they are, the text for
// the user to change. Send accepts; Cancel or closing leaves it unsent.
class ComposeMailDialog : public QDialog
{
    Q_OBJECT

public:
    ComposeMailDialog(const mail::MailMessage& message, QWidget* parent);

    // The message with the text as the box holds it.
    mail::MailMessage message() const;

    QLineEdit* txtTo;
    QLineEdit* txtSubject;
    QPlainTextEdit* txtMessage;
    QListWidget* lstAttachments;
    QPushButton* btnSend;
    QPushButton* btnCancel;

private:
    void createControls();

    mail::MailMessage m_message;
};

} // namespace quarvel::ui
