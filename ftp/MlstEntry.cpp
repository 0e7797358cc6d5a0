/*
 * Splits an entry at its first blank into facts and name, then reads the facts one by one into a
 * map. Keys and values are lowered on the way in, so sizeFact can look up "size" however the
 * server spelled it.
 */
#include "ftp/MlstEntry.h"

#include <algorithm>
#include <charconv>

namespace quarvel::ftp {
namespace {

std::string lowered(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

} // namespace

std::optional<MlstEntry> readMlstEntry(std::string_view line)
{
    // Later blanks belong to the name: "type=file;size=12; my file" names "my file".
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos || blank + 1 >= line.size())
        return std::nullopt;
    MlstEntry entry;
    entry.name = std::string(line.substr(blank + 1));
    std::string_view facts = line.substr(0, blank);
    while (!facts.empty()) {
        const auto end = facts.find(';');
        // Each fact needs its closing ";", so "size=12 name" is refused whole.
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view fact = facts.substr(0, end);
        const auto equals = fact.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            return std::nullopt;
        // Lowering comes before the insert, so "Size=1;size=1;" counts as a repeated fact.
        if (!entry.facts.emplace(lowered(fact.substr(0, equals)), lowered(fact.substr(equals + 1)))
                 .second)
            return std::nullopt;
        facts.remove_prefix(end + 1);
    }
    return entry;
}

std::optional<std::int64_t> sizeFact(const MlstEntry& entry)
{
    const auto found = entry.facts.find("size");
    if (found == entry.facts.end())
        return std::nullopt;
    const std::string& digits = found->second;
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t size = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    // With digits alone let through, what can still fail here is a number too large for 64 bits.
    if (parsed.ec != std::errc())
        return std::nullopt;
    return size;
}

} // namespace quarvel::ftp
