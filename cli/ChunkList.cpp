/*
 * Turns a list such as "3,7-9" into ascending chunk numbers by marking each named chunk in a table
 * and then reading the table in order. Overlaps and repeats therefore collapse, and one bad item
 * refuses the whole text.
 */
#include "cli/ChunkList.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace quarvel::cli {
namespace {

// A chunk number from 1 to chunkCount, digits only.
std::optional<std::int64_t> chunkNumber(const std::string& text, std::int64_t chunkCount)
{
    // At most 18 digits always fit in 64 bits, so std::stoll cannot throw for overflow.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const std::int64_t number = std::stoll(text);
    if (number < 1 || number > chunkCount)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<std::vector<std::int64_t>> parseChunkList(const std::string& text,
                                                        std::int64_t chunkCount)
{
    // A trailing comma must be caught here because getline yields no empty item after it; an empty
    // item elsewhere fails in chunkNumber.
    if (text.empty() || text.back() == ',' || chunkCount < 1)
        return std::nullopt;
    // Marks, not a list: "1-30000" given many times stays this small.
    std::vector<bool> chosen(static_cast<std::size_t>(chunkCount) + 1, false);
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t hyphen = item.find('-');
        // "7-9" splits into 7 and 9; in "7-9-11" the last part is "9-11", which the digit test
        // refuses.
        const auto first = chunkNumber(item.substr(0, hyphen), chunkCount);
        const auto last =
            hyphen == std::string::npos ? first : chunkNumber(item.substr(hyphen + 1), chunkCount);
        if (!first || !last || *last < *first)
            return std::nullopt;
        std::fill(chosen.begin() + *first, chosen.begin() + *last + 1, true);
    }
    std::vector<std::int64_t> chunks;
    for (std::int64_t chunk = 1; chunk <= chunkCount; ++chunk)
        if (chosen[static_cast<std::size_t>(chunk)])
            chunks.push_back(chunk);
    return chunks;
}

} // namespace quarvel::cli
