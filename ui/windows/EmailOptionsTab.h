#pragma once

#include "mail/MailError.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quarvel::ui {

struct AppContext;

// The options dialog's "Email Options" page: the recipient, the message
// body and how the chunk messages are sent. load fills it from the store,
// save writes it back; nothing else reaches the store in between but the
// mail account, which its own dialog saves.
class EmailOptionsTab : public QWidget
{
    Q_OBJECT

public:
    // pageOrigin: where the page lies inside the tab control, whose
    // coordinates the control places are given in.
    EmailOptionsTab(AppContext& context, QPoint pageOrigin, QWidget* parent = nullptr);

    void load();
    void save();

    QLabel* lblEmailRecipient;
    QLineEdit* txtEmailAddress;
    QPushButton* btnAddressBook;
    QPushButton* btnMailAccount;
    QCheckBox* chkEnableSliceToEmail;
    QCheckBox* chkEmailImmediately;
    QRadioButton* optShowAllEmails;
    QRadioButton* optShowFirstAndLast;
    QLabel* lblAdditionalMessage;
    QLineEdit* txtAdditionalMessage;

private:
    void createControls(QPoint pageOrigin);
    void chkEmailImmediately_Click();
    // The mail session follows the box: on when ticked, off when cleared.
    void chkEnableSliceToEmail_Click();
    void btnAddressBook_Click();
    void btnMailAccount_Click();
    // Shown as "An Error Has Occurred", except a cancel where cancelIsSilent
    // says so.
    void handleMailError(const core::Error& error, bool cancelIsSilent);

    AppContext& m_context;
};

} // namespace quarvel::ui
