#include "mail/MessageSize.h"

#include "mail/Base64FileStream.h"
#include "mail/HeaderText.h"

namespace quarvel::mail {
namespace {

// Date, Message-ID, MIME-Version, the multipart's type and boundaries and
// the text part's headers: a few hundred bytes, counted generously.
constexpr std::int64_t kFixedBytes = 2048;
// An attachment's boundary, type and encoding lines.
constexpr std::int64_t kPartBytes = 512;

std::int64_t lengthOf(const std::string& text)
{
    return static_cast<std::int64_t>(text.size());
}

} // namespace

std::int64_t messageSizeBound(const std::string& fromAddress, const MailMessage& message,
                              const std::vector<std::int64_t>& attachmentLengths)
{
    const std::int64_t text = Base64FileStream::encodedLength(lengthOf(message.text));
    std::int64_t bound = kFixedBytes + lengthOf(fromAddress) + lengthOf(message.to) +
                         lengthOf(encodedHeaderText(message.subject)) + text;
    for (std::size_t i = 0; i < attachmentLengths.size(); ++i) {
        const std::string name = i < message.attachments.size() ? message.attachments[i].name : "";
        bound += kPartBytes + lengthOf(attachmentDisposition(name)) +
                 Base64FileStream::encodedLength(attachmentLengths[i]);
    }
    return bound;
}

std::int64_t largestAttachmentWithin(std::int64_t limit, const std::string& fromAddress,
                                     const MailMessage& message)
{
    const auto fits = [&](std::int64_t length) {
        return messageSizeBound(fromAddress, message, {length}) <= limit;
    };
    if (!fits(0))
        return -1;
    // Base64 makes an attachment longer, never shorter: limit is above it.
    std::int64_t low = 0;
    std::int64_t high = limit;
    while (low < high) {
        const std::int64_t middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace quarvel::mail
