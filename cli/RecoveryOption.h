#pragma once

#include "core/RecoveryLayout.h"

#include <optional>
#include <string_view>

namespace quarvel::cli {

// The text of --recovery: a share of the chunks ("10%") or a count ("3").
// Empty when it is neither; whether the code can make it is the layout's call.
std::optional<core::RecoveryRequest> parseRecoveryOption(std::string_view text);

} // namespace quarvel::cli
