#pragma once

#include "core/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::ftp {

// The size a server states in one reply line: "213 N" to SIZE, or the
// "size=N" fact of an MLST entry. Nothing for any other line.
std::optional<std::int64_t> statedSize(std::string_view line);

// Whether the server holds the whole file: ok when remote equals local,
// otherwise why not, in both sizes ("the server holds 114,688 of 737,280
// bytes"), or that the server did not say.
core::Status arrivalProven(std::int64_t local, std::optional<std::int64_t> remote);

// n in groups of three digits joined by ",".
std::string groupedDigits(std::int64_t n);

} // namespace quarvel::ftp
