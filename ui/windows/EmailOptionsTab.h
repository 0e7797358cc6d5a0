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
// save writes it back; nothing reaches the store in between.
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
    // A refused logon clears the box and stores that; other errors are
    // shown, except a cancel where silent says so.
    void handleMailError(const core::Error& error, bool cancelIsSilent);

    AppContext& m_context;
};

} // namespace quarvel::ui
