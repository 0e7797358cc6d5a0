#pragma once

#include <string>
#include <vector>

namespace quarvel::mail {

// A file that travels with a message, read from path while the message is
// sent and named name for the recipient.
struct MailAttachment
{
    std::string path;
    std::string name;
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
