#pragma once

#include "mail/Contact.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::mail {

// What reading a vCard file gave: an error when nothing could be read,
// otherwise the lines left out and whether the file ended inside a card.
struct VCardFileReport
{
    std::optional<std::string> error;
    std::vector<int> skippedLines;
    bool truncated = false;
    std::size_t contactsRead = 0;
};

// The user's contacts, kept as a vCard 4.0 file. The file is written only
// by save, which the owner calls after a change: into a temporary file
// beside it, synced, then renamed over it.
class AddressBook
{
public:
    explicit AddressBook(std::string path);

    // A missing file is an empty book, not an error.
    VCardFileReport load();
    // Adds the contacts of another vCard file; an address already in the
    // book is not added again.
    VCardFileReport importFrom(const std::string& path);
    // Nothing on success, else a message naming the file. A book whose file
    // exists but could not be loaded is never written over.
    std::optional<std::string> save() const;

    const std::vector<Contact>& contacts() const { return m_contacts; }
    void add(Contact contact);
    void replace(std::size_t index, Contact contact);
    void remove(std::size_t index);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::vector<Contact> m_contacts;
    bool m_unreadFile = false; // load failed: save refuses
};

// A recipient as typed: an e-mail address ("a@b.example" or
// "Name <a@b.example>") or the name of a contact (case aside).
struct Recipient
{
    std::string name;
    std::string address;
};
struct RecipientResolution
{
    std::optional<Recipient> recipient;
    std::string error;
};
RecipientResolution resolveRecipient(const std::vector<Contact>& contacts, const std::string& text);
bool isMailAddress(const std::string& text);

} // namespace quarvel::mail
