/*
 * Turns subjects, file names, times and addresses into values for mail headers. encodedHeaderText
 * and attachmentDisposition keep plain text readable and otherwise go through asUtf8, then encode
 * and fold the bytes, so their output is printable ASCII apart from the folds. mailDate works from
 * its argument alone, while newMessageId draws random bytes once libsodium is set up.
 */
#include "mail/HeaderText.h"

#include "core/TextEncoding.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quarvel::mail {
namespace {

bool isPlainAscii(const std::string& text)
{
    // Control characters, tab and line breaks included, fail the test; an empty text passes.
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

void initialiseSodium()
{
    // sodium_init gives 1 when the library was already set up, so only a negative result is a
    // failure. The static makes the call once.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

std::string base64(const std::string& bytes)
{
    std::string encoded(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL),
                        '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(encoded.size() - 1); // the terminating zero
    return encoded;
}

std::string asUtf8(const std::string& text)
{
    return core::isValidUtf8(text) ? text : core::windows1252ToUtf8(text);
}

// A UTF-8 sequence is never split between two encoded words.
bool startsCharacter(unsigned char c)
{
    return (c & 0xc0) != 0x80;
}

} // namespace

std::string encodedHeaderText(const std::string& text)
{
    // "=?" would make a decoder read plain text as an encoded word.
    if (isPlainAscii(text) && text.find("=?") == std::string::npos)
        return text;
    // 39 bytes give a word of 64 characters, which fits a line even after
    // "Subject: " (RFC 2047 allows 76).
    constexpr std::size_t kWordBytes = 39;
    const std::string utf8 = asUtf8(text);
    std::string header;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t end = std::min(at + kWordBytes, utf8.size());
        // Steps back out of the middle of a character: with a two-byte character at bytes 38 and
        // 39, end drops from 39 to 38. The at + 1 bound leaves each word at least one byte, so the
        // outer loop moves on.
        while (end < utf8.size() && end > at + 1 &&
               !startsCharacter(static_cast<unsigned char>(utf8[end])))
            --end;
        // A decoder drops the white space between neighbouring encoded words, so the fold adds no
        // blank to the text.
        if (!header.empty())
            header += "\r\n ";
        header += "=?UTF-8?B?" + base64(utf8.substr(at, end - at)) + "?=";
        at = end;
    }
    return header;
}

std::string attachmentDisposition(const std::string& fileName)
{
    // Both forms keep every line of the header within 78 characters.
    constexpr std::size_t kPlainLength = 30;
    constexpr std::size_t kSegment = 50;
    // A quote or backslash would need escaping inside the quoted form, so such a name takes the
    // encoded one, however short.
    const bool plain = isPlainAscii(fileName) && fileName.size() <= kPlainLength &&
                       fileName.find_first_of("\"\\") == std::string::npos;
    if (plain)
        return "attachment; filename=\"" + fileName + "\"";
    // RFC 2231: percent-encoded UTF-8, split into numbered continuations
    // on lines of their own, never inside a %XX.
    static const char* const kHex = "0123456789ABCDEF";
    std::vector<std::string> pieces;
    for (const unsigned char c : asUtf8(fileName)) {
        // strchr also finds the terminating zero, hence the separate test for it. A character of
        // two bytes, C3 A9, becomes the two pieces %C3 and %A9.
        const bool attributeChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                   (c >= '0' && c <= '9') ||
                                   (c != '\0' && std::strchr("!#$&+-.^_`|~", c) != nullptr);
        pieces.push_back(attributeChar ? std::string(1, static_cast<char>(c))
                                       : std::string{'%', kHex[c >> 4], kHex[c & 0x0f]});
    }
    std::vector<std::string> segments{""};
    for (const std::string& piece : pieces) {
        // A piece is 1 or 3 characters and moves whole: 49 characters plus %C3 would make 52, so
        // it opens the next segment.
        if (segments.back().size() + piece.size() > kSegment)
            segments.emplace_back();
        segments.back() += piece;
    }
    if (segments.size() == 1)
        return "attachment;\r\n filename*=UTF-8''" + segments.front();
    std::string disposition = "attachment";
    // The charset stands in the first segment alone; the star after the number marks the value as
    // percent-encoded, as in filename*0*= and filename*1*=.
    for (std::size_t i = 0; i < segments.size(); ++i)
        disposition +=
            ";\r\n filename*" + std::to_string(i) + "*=" + (i == 0 ? "UTF-8''" : "") + segments[i];
    return disposition;
}

std::string mailDate(std::time_t when)
{
    static const std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    // tm_wday counts from Sunday and tm_mon from January, both from 0, as the tables are laid out;
    // a when of 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
    std::snprintf(text, sizeof text, "%s, %02d %s %d %02d:%02d:%02d +0000",
                  kDays.at(static_cast<std::size_t>(utc.tm_wday)), utc.tm_mday,
                  kMonths.at(static_cast<std::size_t>(utc.tm_mon)), utc.tm_year + 1900, utc.tm_hour,
                  utc.tm_min, utc.tm_sec);
    return text;
}

std::string newMessageId(const std::string& fromAddress)
{
    initialiseSodium();
    std::array<unsigned char, 16> random{};
    randombytes_buf(random.data(), random.size());
    std::array<char, 2 * 16 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    const auto at = fromAddress.rfind('@');
    std::string domain = at == std::string::npos ? std::string() : fromAddress.substr(at + 1);
    const bool hostName =
        !domain.empty() && std::all_of(domain.begin(), domain.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '.' || c == '-';
        });
    if (!hostName)
        domain = "localhost";
    return "<" + std::string(hex.data()) + "@" + domain + ">";
}

} // namespace quarvel::mail
