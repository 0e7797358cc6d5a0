#include "transfer/TimeLimits.h"

#include <string_view>

namespace quarvel::transfer {

// libcurl tells the limits apart only in its error text. No overall limit is
// set, so its "Operation timed out" is the connect limit running out while
// the server has not yet greeted.
std::string timeLimitWords(const char* errorBuffer, const TimeLimits& limits)
{
    const std::string_view text(errorBuffer);
    if (text.find("Connection time") != std::string_view::npos ||
        text.find("Operation timed out") != std::string_view::npos ||
        text.find("Resolving timed out") != std::string_view::npos)
        return "did not answer within " + std::to_string(limits.connectSeconds) +
               " seconds of connecting";
    if (text.find("too slow") != std::string_view::npos)
        return "stalled: nothing went through for " + std::to_string(limits.lowSpeedSeconds) +
               " seconds";
    if (text.find("response timeout") != std::string_view::npos)
        return "did not answer within " + std::to_string(limits.responseSeconds) + " seconds";
    return "did not answer in time";
}

} // namespace quarvel::transfer
