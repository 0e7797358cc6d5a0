#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::cli {

// "3,7-9" as the chunk numbers it names, ascending and each once; nothing
// when it names a number outside 1 to chunkCount, a range that falls, or
// anything but numbers, commas and hyphens.
std::optional<std::vector<std::int64_t>> parseChunkList(const std::string& text,
                                                        std::int64_t chunkCount);

} // namespace quarvel::cli
