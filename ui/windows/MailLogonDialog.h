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

// "Mail Logon": asks for what signing on to the mail server needs. Sign on
// is the default button; Test tries the logon and stays open.
class MailLogonDialog : public QDialog
{
    Q_OBJECT

public:
    MailLogonDialog(const mail::MailProfile& profile, MailLogonTest test, QWidget* parent);

    // The profile as the boxes give it.
    mail::MailProfile profile() const;

    QLineEdit* txtServer;
    QSpinBox* txtPort;
    QComboBox* cboSecurity;
    QLineEdit* txtUser;
    QLineEdit* txtPassword;
    QLineEdit* txtFrom;
    QCheckBox* chkRememberPassword;
    QLabel* lblResult;
    QPushButton* btnTest;
    QPushButton* btnSignOn;
    QPushButton* btnCancel;

private:
    void createControls();
    void fill(const mail::MailProfile& profile);
    void focusFirstEmptyBox();
    void securityChanged();
    void btnTest_Click();

    MailLogonTest m_test;
    int m_shownDefaultPort;
    std::string m_caFile;
};

} // namespace quarvel::ui
