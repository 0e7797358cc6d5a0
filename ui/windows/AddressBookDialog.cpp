/*
 * Shows a vCard address book as a list with two edit boxes, and keeps list and file in step with
 * m_book. The list's rows follow the order of m_book.contacts(), so a row number serves as the
 * contact's index. Add, Change and Remove alter m_book and then go through save, which writes the
 * file and rebuilds the list. Import does so only when the number of contacts has changed.
 */
#include "ui/windows/AddressBookDialog.h"

#include "ui/desktop/UiServices.h"
#include "ui/windows/FrmOptionsControls.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

namespace quarvel::ui {
namespace {

// Also the title of the message boxes that tell opens.
const QString kTitle = QStringLiteral("Address Book");

// Gives "Name <address>", or the bare name when the address is empty, so that no empty brackets
// appear.
QString shown(const mail::Contact& contact)
{
    const QString name = QString::fromStdString(contact.name);
    const QString address = QString::fromStdString(contact.address);
    return address.isEmpty() ? name : name + QStringLiteral(" <") + address + QLatin1Char('>');
}

} // namespace

AddressBookDialog::AddressBookDialog(const QString& bookPath, UiServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_book(bookPath.toStdString()), m_services(services)
{
    setObjectName(QStringLiteral("AddressBookDialog"));
    setWindowTitle(kTitle);
    createControls();
    connect(lstContacts, &QListWidget::currentRowChanged, this, &AddressBookDialog::contactChosen);
    connect(btnAdd, &QPushButton::clicked, this, &AddressBookDialog::btnAdd_Click);
    connect(btnChange, &QPushButton::clicked, this, &AddressBookDialog::btnChange_Click);
    connect(btnRemove, &QPushButton::clicked, this, &AddressBookDialog::btnRemove_Click);
    connect(btnImport, &QPushButton::clicked, this, &AddressBookDialog::btnImport_Click);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The book is read before the list is filled. A failed or partial load is told in a message
    // box while the dialog is still being built, and the dialog then opens with what m_book holds.
    report(m_book.load(), bookPath);
    fillList();
}

void AddressBookDialog::createControls()
{
    auto* grid = new QGridLayout(this);
    lstContacts = new QListWidget(this);
    lstContacts->setObjectName(QStringLiteral("lstContacts"));
    lstContacts->setMinimumSize(360, 200);
    grid->addWidget(lstContacts, 0, 0, 1, 2);
    // Takes the member pointer by reference, so that the new box ends up in txtName or txtAddress.
    const auto addBox = [&](QLineEdit*& box, const char* name, const QString& caption, int row) {
        auto* label = new QLabel(caption, this);
        label->setFont(captionFont());
        box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setFont(arialFont(9.75));
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    };
    addBox(txtName, "txtName", QStringLiteral("Name"), 1);
    addBox(txtAddress, "txtAddress", QStringLiteral("Email address"), 2);

    auto* buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnChange = new QPushButton(QStringLiteral("Change"), this);
    btnRemove = new QPushButton(QStringLiteral("Remove"), this);
    btnImport = new QPushButton(QStringLiteral("Import..."), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* button : {btnAdd, btnChange, btnRemove, btnImport, btnClose}) {
        button->setFont(captionFont());
        // Push buttons in a QDialog are auto-default; without this, Enter in a text box would
        // click one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
}

void AddressBookDialog::fillList()
{
    lstContacts->clear();
    for (const mail::Contact& contact : m_book.contacts())
        lstContacts->addItem(shown(contact));
}

void AddressBookDialog::contactChosen()
{
    const int row = lstContacts->currentRow();
    // The row is -1 while no contact is chosen, as after clear() in fillList; the boxes then keep
    // their text. The upper bound covers the time between a removal from m_book and the refill,
    // when the list still has one row more.
    if (row < 0 || row >= static_cast<int>(m_book.contacts().size()))
        return;
    const mail::Contact& contact = m_book.contacts()[static_cast<std::size_t>(row)];
    txtName->setText(QString::fromStdString(contact.name));
    txtAddress->setText(QString::fromStdString(contact.address));
}

// Works on a copy of base, so that whatever a contact holds besides name and address survives a
// change; Add passes an empty one. Both texts are trimmed before use, and an empty name takes the
// address in its place.
std::optional<mail::Contact> AddressBookDialog::typedContact(const mail::Contact& base)
{
    mail::Contact contact = base;
    contact.address = txtAddress->text().trimmed().toStdString();
    contact.name = txtName->text().trimmed().toStdString();
    if (!mail::isMailAddress(contact.address)) {
        tell(QStringLiteral("\"%1\" is not an e-mail address.").arg(txtAddress->text()));
        return std::nullopt;
    }
    if (contact.name.empty())
        contact.name = contact.address;
    return contact;
}

void AddressBookDialog::btnAdd_Click()
{
    if (const auto contact = typedContact({})) {
        m_book.add(*contact);
        save();
    }
}

void AddressBookDialog::btnChange_Click()
{
    const int row = lstContacts->currentRow();
    if (row < 0)
        return;
    const auto index = static_cast<std::size_t>(row);
    if (const auto contact = typedContact(m_book.contacts()[index])) {
        m_book.replace(index, *contact);
        save();
    }
}

void AddressBookDialog::btnRemove_Click()
{
    const int row = lstContacts->currentRow();
    if (row < 0)
        return;
    // The removal is written at once, without a question.
    m_book.remove(static_cast<std::size_t>(row));
    save();
}

void AddressBookDialog::btnImport_Click()
{
    const auto chosen = m_services.chooseFileToOpen(
        this, QStringLiteral("Import contacts"),
        QStringLiteral("vCard files (*.vcf *.vcard);;All files (*)"), QDir::homePath());
    if (!chosen)
        return;
    // The count decides about the rewrite: 12 contacts before and 12 after leave the file alone,
    // 12 and then 15 lead to a save.
    const std::size_t before = m_book.contacts().size();
    const mail::VCardFileReport result = m_book.importFrom(chosen->toStdString());
    report(result, *chosen);
    if (m_book.contacts().size() != before)
        save();
}

// The list is refilled even when the write fails, because the change stays in m_book and the list
// has to match it.
void AddressBookDialog::save()
{
    if (const auto error = m_book.save())
        tell(QString::fromStdString(*error));
    fillList();
}

// What could not be read is said, never silently dropped.
void AddressBookDialog::report(const mail::VCardFileReport& result, const QString& path)
{
    // An error is told alone; skipped lines and a cut-off end are looked at only without one.
    if (result.error) {
        tell(QString::fromStdString(*result.error));
        return;
    }
    QStringList problems;
    if (!result.skippedLines.empty()) {
        QStringList numbers;
        for (const int line : result.skippedLines)
            numbers.append(QString::number(line));
        // Both values go in through one arg call, so a "%2" inside the path is not taken for a
        // place marker.
        problems.append(QStringLiteral("These lines of %1 were not understood and were left "
                                       "out: %2.")
                            .arg(path, numbers.join(QStringLiteral(", "))));
    }
    if (result.truncated)
        problems.append(QStringLiteral("%1 ends in the middle of a contact.").arg(path));
    // Skipped lines and a truncated end share one message, joined by a space. With no problem
    // found, no box opens.
    if (!problems.isEmpty())
        tell(problems.join(QLatin1Char(' ')));
}

void AddressBookDialog::tell(const QString& text)
{
    m_services.showMessage(this, text, kTitle, MessageIcon::Exclamation, MessageButtons::Ok);
}

} // namespace quarvel::ui
