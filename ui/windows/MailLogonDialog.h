#pragma once

#include "ui/desktop/UiServices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quarvel::ui {

// "Mail Logon": asks for what signing on to the mail server needs, or
// shows the account's details to change them. The accepting button ("Sign
// on", or "Save" for the account) is the default; Test tries the logon and
// stays open. A known password never enters the password box: the box
// shows a masked placeholder, and the password stays until the user types
// another.
class MailLogonDialog : public QDialog
{
    Q_OBJECT

public:
    MailLogonDialog(const mail::MailProfile& profile, MailLogonTest test,
                    const MailLogonRequest& request, QWidget* parent);

    // The profile as the boxes give it, with the known password while the
    // password box is empty.
    mail::MailProfile profile() const;

    QLineEdit* txtServer;
    QSpinBox* txtPort;
    QComboBox* cboSecurity;
    QLineEdit* txtUser;
    QLineEdit* txtPassword;
    QLineEdit* txtFrom;
    QLineEdit* txtCaFile;
    QCheckBox* chkRememberPassword;
    QLabel* lblResult;
    QPushButton* btnTest;
    QPushButton* btnAccept;
    QPushButton* btnCancel;

private:
    void createControls(MailLogonPurpose purpose);
    void fill(const mail::MailProfile& profile);
    void focusFirstEmptyBox();
    void securityChanged();
    void btnTest_Click();
    // Saving the account first proves that its certificate file can be
    // read, as signing on will read it; signing on says so itself.
    void btnAccept_Click();

    MailLogonTest m_test;
    MailLogonPurpose m_purpose;
    int m_shownDefaultPort;
    std::string m_knownPassword;
};

} // namespace quarvel::ui
