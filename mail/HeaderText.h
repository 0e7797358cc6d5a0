#pragma once

#include <ctime>
#include <string>

namespace quarvel::mail {

// Header values as a mail program writes them.

// text as it may stand in a header: unchanged when it is printable ASCII,
// otherwise UTF-8 encoded words (RFC 2047), folded onto lines of their own,
// so that neither a non-ASCII character nor a line break in a file name
// reaches the header raw. Bytes that are no UTF-8 are read as Windows-1252.
std::string encodedHeaderText(const std::string& text);

// The Content-Disposition of an attachment named fileName: a quoted name
// when it is short and plain, otherwise the name in UTF-8 as an RFC 2231
// parameter, continued over several lines when it is long.
std::string attachmentDisposition(const std::string& fileName);

// The Date header's value (RFC 5322) of when, in UTC; English names
// whatever the locale.
std::string mailDate(std::time_t when);

// A new, random Message-ID ("<...@domain>") in the domain of fromAddress,
// or "localhost" when that holds anything but a host name.
std::string newMessageId(const std::string& fromAddress);

} // namespace quarvel::mail
