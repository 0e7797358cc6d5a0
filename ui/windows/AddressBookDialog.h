#pragma once

#include "mail/AddressBook.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quarvel::ui {

class UiServices;

// The address book: lists the contacts of the vCard file, adds, changes,
// removes and imports them. The file is rewritten after each change, and
// only then. Choosing a contact here changes nothing elsewhere.
class AddressBookDialog : public QDialog
{
    Q_OBJECT

public:
    AddressBookDialog(const QString& bookPath, UiServices& services, QWidget* parent);

    QListWidget* lstContacts;
    QLineEdit* txtName;
    QLineEdit* txtAddress;
    QPushButton* btnAdd;
    QPushButton* btnChange;
    QPushButton* btnRemove;
    QPushButton* btnImport;
    QPushButton* btnClose;

private:
    void createControls();
    void fillList();
    void contactChosen();
    void btnAdd_Click();
    void btnChange_Click();
    void btnRemove_Click();
    void btnImport_Click();
    // The boxes as a contact, or nothing (with a message) when the address
    // is not one.
    std::optional<mail::Contact> typedContact(const mail::Contact& base);
    void save();
    void report(const mail::VCardFileReport& result, const QString& path);
    void tell(const QString& text);

    mail::AddressBook m_book;
    UiServices& m_services;
};

} // namespace quarvel::ui
