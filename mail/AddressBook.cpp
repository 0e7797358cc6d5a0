/*
 * Keeps contacts in memory, reads them from and writes them to a vCard file, and turns what was
 * typed as a recipient into a name and address. load() replaces the list and notes in m_unreadFile
 * when a file is there but could not be read; save() refuses while that is set. Importing and
 * editing change only the list, so they last only once save() has succeeded. resolveRecipient()
 * works on the contacts handed to it and relies on isMailAddress() for typed and stored addresses
 * alike.
 */
#include "mail/AddressBook.h"

#include "core/FileOps.h"
#include "mail/VCard.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace quarvel::mail {
namespace {

// An address book this large is no address book.
constexpr std::int64_t kLargestFile = 16 * 1024 * 1024;

std::string lowered(std::string text)
{
    // Taking each byte as unsigned char matters: tolower() is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // A character to keep exists by now, so the search from the end cannot fail. For "  Ann "
    // first is 2 and the last is 4, which gives a length of 3.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The file's text, or a message; only a regular file is read, opened
// without waiting (a FIFO would block, a device never end).
std::optional<std::string> readSmallFile(const std::string& path, std::string& error)
{
    auto text = core::readBoundedFile(path, kLargestFile);
    if (!text) {
        error = "The contact file " + path + " cannot be read as an address book (" +
                text.error().reason + ").";
        return std::nullopt;
    }
    return std::move(text.value());
}

VCardFileReport reportOf(const VCardReading& reading)
{
    VCardFileReport report;
    report.skippedLines = reading.skippedLines;
    report.truncated = reading.truncated;
    report.contactsRead = reading.contacts.size();
    return report;
}

std::string systemError(const std::string& what, const std::string& path)
{
    // Reads errno, so it has to be called before close() or unlink() can change it.
    return what + " " + path + ": " + std::strerror(errno) + ".";
}

} // namespace

AddressBook::AddressBook(std::string path) : m_path(std::move(path)) {}

VCardFileReport AddressBook::load()
{
    // Emptied before anything is read, so a failed load leaves no contacts rather than the earlier
    // ones.
    m_contacts.clear();
    m_unreadFile = false;
    std::error_code code;
    // A missing file is simply an empty address book. The link itself is looked at, not its
    // target, so a dangling link counts as present and goes on to the read.
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_path, code)))
        return {};
    std::string error;
    const auto text = readSmallFile(m_path, error);
    if (!text) {
        m_unreadFile = true;
        return {error, {}, false, 0};
    }
    VCardReading reading = readVCards(*text);
    m_contacts = std::move(reading.contacts);
    return reportOf(reading);
}

VCardFileReport AddressBook::importFrom(const std::string& path)
{
    std::string error;
    const auto text = readSmallFile(path, error);
    if (!text)
        return {error, {}, false, 0};
    const VCardReading reading = readVCards(*text);
    for (const Contact& contact : reading.contacts) {
        // Compared with the growing list, so an address that occurs twice in the imported file is
        // added once. The entry already there stays unchanged, and contacts without an address are
        // added each time.
        const bool known = !contact.address.empty() &&
                           std::any_of(m_contacts.begin(), m_contacts.end(), [&](const Contact& c) {
                               return lowered(c.address) == lowered(contact.address);
                           });
        if (!known)
            m_contacts.push_back(contact);
    }
    // Counts the contacts read, including those left out as known.
    return reportOf(reading);
}

std::optional<std::string> AddressBook::save() const
{
    // What was not read cannot be written back: the file would lose it all.
    if (m_unreadFile)
        return "The address book " + m_path +
               " could not be read, so it is left as it is and nothing was saved.";
    const std::filesystem::path target(m_path);
    std::error_code code;
    std::filesystem::create_directories(target.parent_path(), code);
    if (code)
        return "The folder " + target.parent_path().string() +
               " cannot be made: " + code.message() + ".";
    // mkstemp() writes the real name over the X's, so temporary names the file from then on. It
    // lies in the same folder because rename() cannot cross file systems.
    std::string temporary = m_path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return systemError("A temporary file cannot be made beside", m_path);
    const std::string text = writeVCards(m_contacts);
    std::size_t written = 0;
    while (written < text.size()) {
        // A write may take less than asked: if 4096 of 10000 bytes go out, the next turn offers
        // the remaining 5904 from offset 4096.
        const ssize_t done = ::write(fd, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        written += static_cast<std::size_t>(done);
    }
    // The data must reach the disk before the rename, or a crash could leave the address book's
    // name on a file without its contents.
    bool ok = written == text.size() && ::fsync(fd) == 0;
    std::string message =
        ok ? std::string() : systemError("The address book cannot be written to", m_path);
    // Closing comes first in the condition so that it happens even after a failure, whose message
    // is then kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        message = systemError("The address book cannot be written to", m_path);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return message;
    }
    // The rename swaps the files in one step: until it succeeds, the old address book is still
    // complete under its name.
    if (::rename(temporary.c_str(), m_path.c_str()) != 0) {
        message = systemError("The address book cannot be replaced:", m_path);
        ::unlink(temporary.c_str());
        return message;
    }
    return std::nullopt;
}

void AddressBook::add(Contact contact)
{
    m_contacts.push_back(std::move(contact));
}

void AddressBook::replace(std::size_t index, Contact contact)
{
    // An index beyond the list is ignored without a word to the caller.
    if (index < m_contacts.size())
        m_contacts[index] = std::move(contact);
}

void AddressBook::remove(std::size_t index)
{
    // Later contacts move down by one, so an index taken before this call may name another
    // contact.
    if (index < m_contacts.size())
        m_contacts.erase(m_contacts.begin() + static_cast<std::ptrdiff_t>(index));
}

// One "@" with something on each side, a dot in the domain, and nothing
// that would end a mail header or an SMTP command.
bool isMailAddress(const std::string& text)
{
    const auto at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= text.size() ||
        text.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = text.substr(at + 1);
    // The check above left at least one character after the "@", which front() and back() need.
    // "ann@localhost" fails here for want of a dot.
    if (domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.')
        return false;
    return std::none_of(text.begin(), text.end(), [](unsigned char c) {
        // Bytes above 0x7f pass, so addresses with UTF-8 letters are accepted.
        return c <= 0x20 || c == 0x7f || std::strchr("<>()[]\\,;:\"", c) != nullptr;
    });
}

RecipientResolution resolveRecipient(const std::vector<Contact>& contacts, const std::string& text)
{
    const std::string typed = trimmed(text);
    std::string address = typed;
    std::string name;
    const auto open = typed.rfind('<');
    if (open != std::string::npos && typed.back() == '>') {
        address = typed.substr(open + 1, typed.size() - open - 2);
        name = trimmed(typed.substr(0, open));
    }
    // A display name never carries a line break or another address.
    const bool plainName = std::none_of(name.begin(), name.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f || c == '<' || c == '>';
    });
    if (isMailAddress(address) && plainName)
        return {Recipient{name, address}, {}};
    // Reached when the text is no usable address. The whole text is compared with the names
    // regardless of case, and the first match with a valid address wins; a namesake without one is
    // passed over.
    for (const Contact& contact : contacts) {
        if (!contact.name.empty() && lowered(contact.name) == lowered(typed) &&
            isMailAddress(contact.address))
            return {Recipient{contact.name, contact.address}, {}};
    }
    return {std::nullopt, "The recipient \"" + typed +
                              "\" is unknown: it is neither an e-mail address nor the name of a "
                              "contact in the address book."};
}

} // namespace quarvel::mail
