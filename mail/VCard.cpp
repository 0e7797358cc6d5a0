/*
 * Converts between vCard text and contacts. Reading joins physical lines into logical ones, splits
 * each into name, parameters and value, and feeds them to the open card, which becomes a Contact
 * at its END, at the next BEGIN or at the end of the text. Properties without a field of their own
 * are kept as raw lines in otherLines, and writing puts them back after the name and address.
 * Lines that cannot be placed are reported by number, not treated as a failure.
 */
#include "mail/VCard.h"

#include "core/TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace quarvel::mail {
namespace {

// firstLine is the number, from 1, of the physical line it began on; that is the number reported
// when the line is skipped.
struct LogicalLine
{
    std::string text;
    int firstLine;
};

std::string upper(std::string_view text)
{
    std::string result(text);
    // toupper is undefined for negative values, so bytes above 127 must arrive as unsigned char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

bool isQuotedPrintable(std::string_view line)
{
    // Only the part before the first colon counts, so a value that mentions the encoding does not
    // switch it on.
    const auto colon = line.find(':');
    return upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Physical lines joined: a line starting with a blank or a tab continues
// the one before; a quoted-printable value ending in "=" goes on in the
// next line.
std::vector<LogicalLine> unfold(std::string_view text)
{
    std::vector<LogicalLine> lines;
    int number = 0;
    bool softBreak = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Tested before the folding rule: after a soft break a leading blank belongs to the value
        // and must stay. Only the "=" goes.
        if (softBreak && !lines.empty()) {
            lines.back().text.pop_back();
            lines.back().text += line;
        } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t') &&
                   !lines.empty()) {
            // Just the one folding blank is removed; further blanks are part of the value.
            lines.back().text += line.substr(1);
        } else if (!line.empty()) {
            lines.push_back({std::string(line), number});
        } else {
            // Empty lines are counted but dropped. Going on here also keeps lines.back() from
            // being called while no line exists yet.
            continue;
        }
        const std::string& current = lines.back().text;
        // Worked out anew on the joined line, so a value can run over many lines. The encoding
        // test keeps the "=" that pads base64 data from swallowing the next line.
        softBreak = !current.empty() && current.back() == '=' && isQuotedPrintable(current);
    }
    return lines;
}

struct Property
{
    std::string name;                    // upper case, group removed
    std::vector<std::string> parameters; // upper case
    std::string value;
};

// "group.NAME;PARAM=x;PARAM=y:value", quotes in parameters respected.
std::optional<Property> parseProperty(const std::string& line)
{
    bool quoted = false;
    std::size_t colon = std::string::npos;
    // Looks for the first colon outside quotes, since a quoted parameter may hold one, as in
    // LABEL="a:b".
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    Property property;
    std::string head = line.substr(0, colon);
    property.value = line.substr(colon + 1);
    std::size_t start = 0;
    // Runs one step past the end so that the last part is closed like the others.
    // "item1.EMAIL;TYPE=pref" gives the name EMAIL (the part from 0 to 11, group removed) and
    // then, from 12, the parameter TYPE=PREF.
    for (std::size_t i = 0; i <= head.size(); ++i) {
        if (i == head.size() || head[i] == ';') {
            const std::string part = upper(std::string_view(head).substr(start, i - start));
            // start is 0 only for the first part; after that it is at least 1.
            if (start == 0)
                property.name =
                    part.substr(part.find('.') == std::string::npos ? 0 : part.find('.') + 1);
            else
                property.parameters.push_back(part);
            start = i + 1;
        }
    }
    if (property.name.empty() ||
        !std::all_of(property.name.begin(), property.name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-'; }))
        return std::nullopt;
    return property;
}

bool hasParameter(const Property& property, std::string_view wanted)
{
    return std::any_of(property.parameters.begin(), property.parameters.end(),
                       [wanted](const std::string& parameter) {
                           // A substring match covers the ways versions write the same thing:
                           // "PREF", "TYPE=PREF" and "PREF=1".
                           return parameter.find(wanted) != std::string::npos;
                       });
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string decodeQuotedPrintable(std::string_view value)
{
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // An "=" without two hex digits after it is kept as it stands. "=C3" gives 12 * 16 + 3 =
        // 195.
        if (value[i] == '=' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 &&
            hexDigit(value[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
            i += 2;
        } else {
            bytes += value[i];
        }
    }
    return bytes;
}

// The value as UTF-8 text, escapes undone; components split at unescaped
// ";" when asked (the N property).
std::vector<std::string> decodeValue(const Property& property, bool components)
{
    // The transfer encoding is undone first, because the character set applies to the bytes it
    // yields.
    std::string bytes = hasParameter(property, "QUOTED-PRINTABLE")
                            ? decodeQuotedPrintable(property.value)
                            : property.value;
    const bool declaredUtf8 = hasParameter(property, "CHARSET=UTF-8");
    const bool declaredOther = hasParameter(property, "CHARSET=") && !declaredUtf8;
    // Bytes that are not valid UTF-8 are converted even when the property declares UTF-8.
    if (declaredOther || !core::isValidUtf8(bytes))
        bytes = core::windows1252ToUtf8(bytes);

    // Starts with one empty part, so callers may take front() even of an empty value.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // The escaped character is taken at once, so an escaped ";" does not split. A lone
        // backslash at the end is kept.
        if (c == '\\' && i + 1 < bytes.size()) {
            const char next = bytes[++i];
            parts.back() += next == 'n' || next == 'N' ? '\n' : next;
        } else if (c == ';' && components) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string nameFromN(const Property& property)
{
    const auto parts = decodeValue(property, true);
    std::string name;
    // N holds family name, given name, additional names, prefix and suffix, in that order.
    // "Doe;Jane;Q.;Dr.;" becomes "Dr. Jane Q. Doe"; missing or empty parts leave no double blank.
    for (std::size_t index : {3, 1, 2, 0, 4}) {
        if (index < parts.size() && !parts[index].empty())
            name += (name.empty() ? "" : " ") + parts[index];
    }
    return name;
}

// The N name is kept apart because FN may still follow; finish decides once the card is complete.
struct CardBeingRead
{
    Contact contact;
    std::string nameFromN;
    bool preferredAddress = false;

    Contact finish()
    {
        // FN wins, then the name built from N, then the address.
        if (contact.name.empty())
            contact.name = nameFromN.empty() ? contact.address : nameFromN;
        return contact;
    }
};

void takeProperty(CardBeingRead& card, const Property& property, const std::string& line)
{
    // Not kept, because writeVCards writes a VERSION of its own.
    if (property.name == "VERSION")
        return;
    if (property.name == "FN") {
        card.contact.name = decodeValue(property, false).front();
        return;
    }
    // No return here: the N line also goes into otherLines below, so its components survive a
    // rewrite.
    if (property.name == "N")
        card.nameFromN = nameFromN(property);
    if (property.name == "EMAIL") {
        const bool preferred = hasParameter(property, "PREF");
        // The first address is taken, and the first preferred one displaces it; a later preferred
        // one does not. The displaced address moves to otherLines, and an EMAIL not chosen falls
        // through to the end and is kept there whole.
        if (card.contact.address.empty() || (preferred && !card.preferredAddress)) {
            if (!card.contact.address.empty())
                card.contact.otherLines.push_back("EMAIL:" + card.contact.address);
            card.contact.address = decodeValue(property, false).front();
            card.preferredAddress = preferred;
            return;
        }
    }
    card.contact.otherLines.push_back(line);
}

std::string escaped(std::string_view value)
{
    std::string result;
    for (const char c : value) {
        // The counterpart of the unescaping in decodeValue. A line break becomes a backslash and
        // "n", and a carriage return is dropped, so no raw line break can end the property early.
        if (c == '\\' || c == ',' || c == ';')
            result += '\\';
        if (c == '\n')
            result += "\\n";
        else if (c != '\r')
            result += c;
    }
    return result;
}

// 75 octets a line; a continuation starts with one blank. UTF-8
// continuation bytes (10xxxxxx) never start a piece.
void appendFolded(std::string& out, const std::string& line)
{
    constexpr std::size_t kWidth = 75;
    std::size_t start = 0;
    std::size_t width = kWidth;
    // Exactly 75 octets still fit on one line. 200 octets become pieces of 75, 74 and 51: the
    // leading blank of a continuation counts towards its width.
    while (line.size() - start > width) {
        std::size_t cut = start + width;
        // line[cut] would open the next piece. If a two-byte character sits at indexes 74 and 75,
        // the cut moves from 75 to 74 and the character goes whole to the next line.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.substr(start, cut - start) + "\r\n ";
        start = cut;
        width = kWidth - 1;
    }
    out += line.substr(start) + "\r\n";
}

} // namespace

VCardReading readVCards(std::string_view text)
{
    VCardReading reading;
    std::optional<CardBeingRead> card;
    for (const LogicalLine& line : unfold(text)) {
        const auto property = parseProperty(line.text);
        if (!property) {
            reading.skippedLines.push_back(line.firstLine);
            continue;
        }
        const std::string value = upper(property->value);
        if (property->name == "BEGIN" && value == "VCARD") {
            // A BEGIN inside an open card closes that card and keeps what it held; this does not
            // count as truncated.
            if (card)
                reading.contacts.push_back(card->finish());
            card.emplace();
        } else if (property->name == "END" && value == "VCARD" && card) {
            reading.contacts.push_back(card->finish());
            // With no card open, properties up to the next BEGIN are reported as skipped, as is a
            // second END.
            card.reset();
        } else if (card) {
            takeProperty(*card, *property, line.text);
        } else {
            reading.skippedLines.push_back(line.firstLine);
        }
    }
    if (card) {
        reading.contacts.push_back(card->finish());
        reading.truncated = true;
    }
    return reading;
}

std::string writeVCards(const std::vector<Contact>& contacts)
{
    std::string out;
    for (const Contact& contact : contacts) {
        out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
        // FN is written even when the name is empty, as a vCard requires the property.
        appendFolded(out, "FN:" + escaped(contact.name));
        if (!contact.address.empty())
            appendFolded(out, "EMAIL:" + escaped(contact.address));
        // These are complete property lines, still escaped as they were read, so they are folded
        // but not escaped again.
        for (const std::string& line : contact.otherLines)
            appendFolded(out, line);
        out += "END:VCARD\r\n";
    }
    return out;
}

} // namespace quarvel::mail
