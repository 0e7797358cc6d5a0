#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::cli {

// The slice size a user typed: a preset name ("1.44Mb", "100Mb ZIP", in any
// case) or a whole number of bytes, plain ("1457664") or grouped in threes
// with commas ("1,457,664"). Empty when the text is neither, or the number
// does not fit 64 bits; whether the size suits the file is the plan's call.
std::optional<std::int64_t> parseSliceSize(std::string_view text);

} // namespace quarvel::cli
