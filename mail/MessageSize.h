#pragma once

#include "mail/MailMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::mail {

// At least the bytes MessageDelivery sends for message from fromAddress
// when its attachments are attachmentLengths long (in the message's
// order): what the server's SIZE limit is compared with before a run.
std::int64_t messageSizeBound(const std::string& fromAddress, const MailMessage& message,
                              const std::vector<std::int64_t>& attachmentLengths);

// The longest single attachment that keeps message (whose attachments are
// the one to size) within limit; -1 when not even an empty one fits.
std::int64_t largestAttachmentWithin(std::int64_t limit, const std::string& fromAddress,
                                     const MailMessage& message);

} // namespace quarvel::mail
