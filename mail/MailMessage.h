#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::mail {

// A file that travels with a message, read from path while the message is
// sent and named name for the recipient.
struct MailAttachment
{
    std::string path;
    std::string name;
    // A file of the chunk set is opened as the set's readers open it
    // (core::openSetFile): itself, never a link's target, and of length
    // bytes where the set gives it a length. The rebuild programs come from
    // the program's own folder and are not.
    bool ofTheSet = false;
    std::optional<std::int64_t> length{};
};

// One message as the sender composes it; the sender's address comes from
// the mail profile. to is a resolved address (resolveRecipient).
struct MailMessage
{
    std::string to;
    std::string subject;
    std::string text;
    std::vector<MailAttachment> attachments;
};

} // namespace quarvel::mail
