/*
 * Reads the --recovery text as a whole number whose optional closing "%" decides between a share
 * and a count.
 */
#include "cli/RecoveryOption.h"

#include <charconv>

namespace quarvel::cli {

std::optional<core::RecoveryRequest> parseRecoveryOption(std::string_view text)
{
    core::RecoveryRequest request;
    if (text.ends_with('%')) {
        request.kind = core::RecoveryRequest::Kind::Percent;
        text.remove_suffix(1);
    } else {
        request.kind = core::RecoveryRequest::Kind::Count;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, request.value);
    // The number must use up the whole text: "12x" stops at the x and is refused, as is a lone
    // "%", empty by now.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return request;
}

} // namespace quarvel::cli
