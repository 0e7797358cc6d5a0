/*
 * Reads a slice size by trying the preset names first and only then a number, whose comma grouping
 * is checked before its digits are added up.
 */
#include "cli/SliceSize.h"

#include "core/SlicePresets.h"

#include <limits>

namespace quarvel::cli {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Commas must fall between groups of exactly three digits, so that a
// mistyped "14,57664" is refused rather than read as another size.
bool wellGrouped(std::string_view text)
{
    const std::size_t firstComma = text.find(',');
    if (firstComma == std::string_view::npos)
        return true;
    if (firstComma == 0 || firstComma > 3)
        return false;
    // Each step of 4 covers a comma and its three digits. In "1,457,664" i visits 1 and 5 and ends
    // at 9, the length; in "14,57664" it goes from 2 to 6 and finds a digit there.
    for (std::size_t i = firstComma; i < text.size(); i += 4) {
        if (text[i] != ',' || text.size() - i < 4 || !isDigit(text[i + 1]) ||
            !isDigit(text[i + 2]) || !isDigit(text[i + 3]))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::int64_t> parseSliceSize(std::string_view text)
{
    if (const auto preset = core::presetBytes(text))
        return preset;
    if (text.empty() || !wellGrouped(text))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c == ',')
            continue;
        if (!isDigit(c))
            return std::nullopt;
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined: after 922337203685477580
        // a 7 still fits, an 8 does not.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace quarvel::cli
