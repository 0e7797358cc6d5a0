#pragma once

#include "mail/Contact.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::mail {

struct VCardReading
{
    std::vector<Contact> contacts;
    // Numbers (from 1) of the lines that were not understood and left out.
    std::vector<int> skippedLines;
    // The text ended inside a card; what that card held so far is kept.
    bool truncated = false;
};

// Reads vCards 2.1, 3.0 and 4.0 as address books export them: folded
// lines, escaped values, CHARSET parameters (text that is not UTF-8 is
// taken as Windows-1252), quoted-printable values, several e-mail
// addresses (the preferred one, else the first, becomes the contact's).
VCardReading readVCards(std::string_view text);

// vCard 4.0: CRLF line ends, lines folded at 75 octets without splitting a
// character, values escaped.
std::string writeVCards(const std::vector<Contact>& contacts);

} // namespace quarvel::mail
