/*
 * Builds the page for mailing slices, moves its values between controls and store, and lets the
 * mail session follow the "Enable Slice to Email" box. The two check boxes are connected through
 * stateChanged, which Qt emits for changes made by code as well as by the user. Signing on returns
 * its failure as a value, and handleMailError decides whether the user hears of it.
 */
#include "ui/windows/EmailOptionsTab.h"

#include "mail/MailSession.h"
#include "settings/SettingsStore.h"
#include "ui/AppContext.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/AddressBookIcon.h"
#include "ui/windows/FrmOptionsControls.h"
#include "ui/windows/MailAccount.h"
#include "ui/windows/MailErrorText.h"
#include "ui/windows/MailSignOn.h"

#include <QPushButton>

namespace quarvel::ui {
namespace {

// An option button set from a stored Boolean: selecting it clears the
// other; false clears it even when it is the selected one of the pair,
// which then has none selected.
void setOption(QRadioButton* option, bool selected)
{
    // Qt does not let the checked button of an exclusive group be cleared, so exclusivity is off
    // while false is set. For true it stays on, because it is what clears the other button.
    option->setAutoExclusive(selected);
    option->setChecked(selected);
    option->setAutoExclusive(true);
}

} // namespace

EmailOptionsTab::EmailOptionsTab(AppContext& context, QPoint pageOrigin, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("emailOptionsTab"));
    // The controls are made before the handlers are connected, so the ticks set in createControls
    // run no handler.
    createControls(pageOrigin);
    connect(chkEmailImmediately, &QCheckBox::stateChanged, this,
            &EmailOptionsTab::chkEmailImmediately_Click);
    connect(chkEnableSliceToEmail, &QCheckBox::stateChanged, this,
            &EmailOptionsTab::chkEnableSliceToEmail_Click);
    connect(btnAddressBook, &QPushButton::clicked, this, &EmailOptionsTab::btnAddressBook_Click);
    connect(btnMailAccount, &QPushButton::clicked, this, &EmailOptionsTab::btnMailAccount_Click);
}

void EmailOptionsTab::createControls(QPoint pageOrigin)
{
    const PagePlaces onPage(pageOrigin);
    lblEmailRecipient = captionLabel(this, "lblEmailRecipient", QStringLiteral("Email Recipient"),
                                     onPage(240, 555, 1440, 285));
    txtEmailAddress =
        textBox(this, "txtEmailAddress",
                QStringLiteral("The email address of the person you want to send the files to"),
                onPage(240, 840, 2175, 315), arialFont(8.25));
    btnAddressBook =
        placeControl(new QPushButton(this), "btnAddressBook", onPage(2400, 840, 315, 315));
    btnAddressBook->setIcon(addressBookIcon());
    btnAddressBook->setToolTip(QStringLiteral("Open the address book"));
    // Enter in a text box must not open the address book, as an auto-default button in a dialog
    // could.
    btnAddressBook->setAutoDefault(false);
    btnMailAccount =
        captionControl(new QPushButton(QStringLiteral("Mail account..."), this), "btnMailAccount",
                       QStringLiteral("See or change the mail server, the login and the sender"),
                       onPage(240, 1200, 2055, 330));
    btnMailAccount->setAutoDefault(false);

    chkEnableSliceToEmail =
        captionCheckBox(this, "chkEnableSliceToEmail", QStringLiteral("Enable Slice to Email"),
                        QString(), onPage(2880, 600, 2535, 285));
    chkEmailImmediately =
        captionCheckBox(this, "chkEmailImmediately", QStringLiteral("Send Email Immediately"),
                        QStringLiteral("Does not show you the emails before sending them"),
                        onPage(2880, 840, 2625, 285));
    chkEmailImmediately->setChecked(true);
    optShowAllEmails = captionControl(
        new QRadioButton(QStringLiteral("Show all emails"), this), "optShowAllEmails",
        QStringLiteral("Show every email before sending"), onPage(3120, 1200, 2295, 285));
    // A button's "&&" shows as one ampersand.
    optShowFirstAndLast = captionControl(
        new QRadioButton(QStringLiteral("Show first && Last"), this), "optShowFirstAndLast",
        QStringLiteral("Show only the first & last emails before sending"),
        onPage(3120, 1440, 2295, 285));
    optShowFirstAndLast->setChecked(true);
    // Matches the ticked "Send Email Immediately" box. It is done by hand because
    // chkEmailImmediately_Click is not connected yet.
    for (QRadioButton* option : {optShowAllEmails, optShowFirstAndLast})
        option->setEnabled(false);

    lblAdditionalMessage =
        captionLabel(this, "lblAdditionalMessage", QStringLiteral("Additional Message"),
                     onPage(240, 1560, 1830, 285));
    txtAdditionalMessage =
        textBox(this, "txtAdditionalMessage", QStringLiteral("Email message body"),
                onPage(240, 1920, 5055, 1455), font());
    // The box is much taller than its single line of text, which would otherwise stand in the
    // middle.
    txtAdditionalMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void EmailOptionsTab::load()
{
    namespace key = settings::key;
    const settings::SettingsStore& settings = m_context.settings;
    txtEmailAddress->setText(settings.read(key::kEmailAddress));
    setStoredState(chkEmailImmediately, settings.read(key::kEmailImmediatelyInOptions).boxState());
    setStoredState(chkEnableSliceToEmail, settings.read(key::kSliceToEmail).boxState());
    txtAdditionalMessage->setText(settings.read(key::kAdditionalMessage));
    // The order counts when both values are stored as true: the second call then wins and "Show
    // first & Last" is selected. With both false, neither button is.
    setOption(optShowAllEmails, settings.read(key::kShowAllEmails));
    setOption(optShowFirstAndLast, settings.read(key::kShowFirstAndLastEmails));
}

void EmailOptionsTab::save()
{
    namespace key = settings::key;
    settings::SettingsStore& settings = m_context.settings;
    // Stored as typed; nothing here checks that it is a mail address.
    settings.write(key::kEmailAddress, txtEmailAddress->text());
    settings.write(key::kEmailImmediately, storedState(chkEmailImmediately));
    settings.write(key::kSliceToEmail, storedState(chkEnableSliceToEmail));
    settings.write(key::kAdditionalMessage, txtAdditionalMessage->text());
    settings.write(key::kShowAllEmails, optShowAllEmails->isChecked());
    settings.write(key::kShowFirstAndLastEmails, optShowFirstAndLast->isChecked());
}

// The option buttons matter only when the messages are shown first.
void EmailOptionsTab::chkEmailImmediately_Click()
{
    // The grey state counts as shown: only a full tick disables the two option buttons.
    const bool shown = chkEmailImmediately->checkState() != Qt::Checked;
    optShowAllEmails->setEnabled(shown);
    optShowFirstAndLast->setEnabled(shown);
}

// The session is read afresh at each step; the grey state does nothing.
void EmailOptionsTab::chkEnableSliceToEmail_Click()
{
    mail::MailSession& session = m_context.mailSession;
    // A session number of 0 means that nobody is signed on. Ticking the box while a session exists
    // therefore asks for no second sign-on.
    if (session.sessionId() == 0 && chkEnableSliceToEmail->checkState() == Qt::Checked) {
        // With false passed here, a cancelled sign-on is shown like any other error.
        if (const auto signedOn = signOnToMail(m_context, this); !signedOn)
            handleMailError(signedOn.error(), false);
        return;
    }
    // Clearing the box signs off only where there is a session to end.
    if (session.sessionId() != 0 && chkEnableSliceToEmail->checkState() == Qt::Unchecked)
        session.signOff();
}

// Works with or without e-mail slicing enabled; what is chosen in the book
// changes no box here.
void EmailOptionsTab::btnAddressBook_Click()
{
    // The book opens only with a mail session, so a missing one is asked for first. If that fails
    // the book stays closed: quietly after a cancel, with a message after any other error.
    if (m_context.mailSession.sessionId() == 0) {
        if (const auto signedOn = signOnToMail(m_context, this); !signedOn) {
            handleMailError(signedOn.error(), true);
            return;
        }
    }
    // The path does not depend on the session, so the same book opens whichever mail account is
    // signed on.
    m_context.services.showAddressBook(this, m_context.userDataFolder +
                                                 QStringLiteral("/addressbook.vcf"));
}

// Signed on or not, with or without e-mail slicing enabled.
void EmailOptionsTab::btnMailAccount_Click()
{
    editMailAccount(m_context, this);
}

void EmailOptionsTab::handleMailError(const core::Error& error, bool cancelIsSilent)
{
    // Both conditions are needed for silence: a cancel from the address book button says nothing,
    // while one from the check box, or another kind of error from either, is shown.
    if (error.kind == core::ErrorKind::Cancelled && cancelIsSilent)
        return;
    m_context.services.showMessage(this, numberedMailError(error),
                                   QStringLiteral("An Error Has Occurred"), MessageIcon::Critical,
                                   MessageButtons::Ok);
}

} // namespace quarvel::ui
