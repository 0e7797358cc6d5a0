#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::ftp {

// One entry of an MLST reply or an MLSD listing, "fact=value;...; name"
// (RFC 3659), read strictly: a server's line that breaks the form is taken
// for nothing rather than guessed at.
struct MlstEntry
{
    std::map<std::string, std::string> facts; // names and values lower-cased
    std::string name;
};

// Nothing when line is no such entry: no blank before a name, a fact
// without a name or "=", or a fact given twice.
std::optional<MlstEntry> readMlstEntry(std::string_view line);

// The entry's size fact: digits alone, within 64 bits; nothing otherwise.
std::optional<std::int64_t> sizeFact(const MlstEntry& entry);

} // namespace quarvel::ftp
