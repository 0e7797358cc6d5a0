#include "transfer/ServerReply.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>

namespace quarvel::transfer {
namespace {

constexpr std::string_view kMask = "***";
// Secrets of fewer characters are masked only as fields of their own.
constexpr std::size_t kShortestMaskedInWords = 4;

// The length of the valid UTF-8 sequence that starts at text[at] and its
// code point, or 0 when none starts there (RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
std::size_t utf8Sequence(std::string_view text, std::size_t at, char32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// C1 and the characters that reorder text in a terminal or a label.
bool isHiddenControl(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// text without control characters; a tab becomes a blank. Bytes that are
// not UTF-8 stay (a server may speak Latin-1), except 0x80-0x9F, which a
// terminal may take for C1.
std::string withoutControls(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c == '\t')
                kept += ' ';
            else if (c >= 0x20 && c != 0x7F)
                kept += static_cast<char>(c);
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        if (const std::size_t length = utf8Sequence(text, at, codePoint); length != 0) {
            if (!isHiddenControl(codePoint))
                kept.append(text.substr(at, length));
            at += length;
            continue;
        }
        if (c > 0x9F)
            kept += static_cast<char>(c);
        ++at;
    }
    return kept;
}

// Letters and digits, and every byte of a character beyond ASCII, which may
// be a letter.
bool isWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    const auto lower = static_cast<unsigned char>(byte | 0x20u);
    return byte >= 0x80 || (byte >= '0' && byte <= '9') || (lower >= 'a' && lower <= 'z');
}

// Where secret next stands in text from `from` on, or npos.
std::size_t nextOccurrence(std::string_view text, const MaskedSecret& secret, std::size_t from)
{
    for (std::size_t at = text.find(secret.text, from); at != std::string_view::npos;
         at = text.find(secret.text, at + 1)) {
        const std::size_t end = at + secret.text.size();
        const bool field = (at == 0 || !isWordByte(text[at - 1])) &&
                           (end == text.size() || !isWordByte(text[end]));
        if (field || !secret.fieldOnly)
            return at;
    }
    return std::string_view::npos;
}

// text with every occurrence of each secret replaced by the mask, left to
// right in one pass: the search never looks at what it wrote, so it ends
// whatever the secrets are ("*" included). Where two secrets start at the
// same place the longer wins (secrets come longest first).
std::string masked(std::string_view text, const std::vector<MaskedSecret>& secrets)
{
    std::vector<std::size_t> next;
    for (const MaskedSecret& secret : secrets)
        next.push_back(nextOccurrence(text, secret, 0));
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        std::size_t found = std::string_view::npos;
        std::size_t which = 0;
        for (std::size_t i = 0; i < secrets.size(); ++i) {
            if (next[i] != std::string_view::npos && next[i] < at)
                next[i] = nextOccurrence(text, secrets[i], at);
            if (next[i] < found) {
                found = next[i];
                which = i;
            }
        }
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(at, found - at));
        result.append(kMask);
        at = found + secrets[which].text.size();
    }
    result.append(text.substr(at));
    return result;
}

// At most limit bytes of text, never ending inside a UTF-8 sequence.
void capLength(std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    text.resize(end);
}

std::string base64(std::string_view bytes)
{
    constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), variant);
    text.resize(text.find('\0'));
    return text;
}

// A base64 text as it may appear inside a line: without its padding, which
// a server may drop.
std::string unpadded(std::string text)
{
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

// The characters of a UTF-8 text: its bytes but the continuation bytes.
std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

} // namespace

ServerReplyReader::ServerReplyReader(const std::string& user, const std::string& password)
{
    if (password.empty())
        return;
    const std::string plain = std::string(1, '\0') + user + '\0' + password;
    const std::string candidates[] = {password, withoutControls(password), unpadded(base64(plain)),
                                      unpadded(base64(password)), unpadded(base64(user))};
    for (const std::string& secret : candidates) {
        const auto same = [&](const MaskedSecret& known) { return known.text == secret; };
        if (!secret.empty() && std::none_of(m_secrets.begin(), m_secrets.end(), same))
            m_secrets.push_back({secret, characterCount(secret) < kShortestMaskedInWords});
    }
    std::stable_sort(
        m_secrets.begin(), m_secrets.end(),
        [](const MaskedSecret& a, const MaskedSecret& b) { return a.text.size() > b.text.size(); });
}

std::string ServerReplyReader::clean(std::string_view text) const
{
    std::string line = masked(withoutControls(text), m_secrets);
    capLength(line, kLongestLine);
    return line;
}

std::vector<std::string> ServerReplyReader::read(std::string_view received)
{
    std::vector<std::string> lines;
    while (!received.empty()) {
        const std::size_t end = received.find('\n');
        std::string line = clean(received.substr(0, end));
        if (!line.empty())
            lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        received.remove_prefix(end + 1);
    }
    for (const std::string& line : lines) {
        if (line.compare(0, 3, "221") != 0)
            m_lastLine = line;
    }
    return lines;
}

} // namespace quarvel::transfer
