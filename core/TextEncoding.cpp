/*
 * Checks UTF-8 and converts text between it and Windows-1252, one character at a time. The check
 * and the conversion to Windows-1252 read their input through the same strict decoder, so they
 * refuse the same malformed text. Both directions share one table for the bytes 0x80 to 0x9F,
 * indexed by byte one way and searched by code point the other. Bytes outside that range stand for
 * the code point of their own number.
 */
#include "core/TextEncoding.h"

#include <array>
#include <cstdint>

namespace quarvel::core {

namespace {

// Code points of bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes the character at bytes[i], advancing i; nothing when invalid.
std::optional<char32_t> nextCodePoint(const std::string& bytes, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // The difference counts the lead byte too, so it must be greater than extra: with i at 5, a
    // three-byte form (extra 2) needs a size of at least 8. This keeps the loop below inside the
    // string.
    if (bytes.size() - i <= static_cast<std::size_t>(extra))
        return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    i += static_cast<std::size_t>(extra) + 1;
    return value;
}

void appendUtf8(std::string& out, char32_t c)
{
    auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    const auto v = static_cast<std::uint32_t>(c);
    if (v < 0x80) {
        put(v);
    } else if (v < 0x800) {
        put(0xC0 | (v >> 6));
        put(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC.
        put(0xE0 | (v >> 12));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    } else {
        put(0xF0 | (v >> 18));
        put(0x80 | ((v >> 12) & 0x3F));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    }
}

std::optional<unsigned char> windows1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // U+20AC sits at k = 0 and gives 0x80. U+0081 is in the table as itself, yet fails the test
    // above 0xFF, so text made from an unassigned byte does not convert back.
    for (std::size_t k = 0; k < kHighControls.size(); ++k) {
        // The C1 controls stand for unassigned bytes; no name should carry one.
        if (kHighControls[k] == c && c > 0xFF)
            return static_cast<unsigned char>(0x80 + k);
    }
    return std::nullopt;
}

} // namespace

bool isValidUtf8(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        if (!nextCodePoint(bytes, i))
            return false;
    }
    return true;
}

std::optional<std::string> utf8ToWindows1252(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = nextCodePoint(utf8, i);
        if (!c)
            return std::nullopt;
        const auto byte = windows1252Byte(*c);
        if (!byte)
            return std::nullopt;
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

std::string windows1252ToUtf8(const std::string& bytes)
{
    std::string out;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80U] : char32_t{b});
    }
    return out;
}

} // namespace quarvel::core
