#pragma once

#include <string>

namespace quarvel::transfer {

// How long a connection waits before it calls a server gone.
struct TimeLimits
{
    long connectSeconds = 30;
    long responseSeconds = 60;
    // Below one byte a second for this long is a stalled connection.
    long lowSpeedSeconds = 60;
};

// Which of the limits ended a transfer with CURLE_OPERATION_TIMEDOUT, in
// words with its number of seconds ("did not answer within 30 seconds of
// connecting"); errorBuffer is libcurl's error text for the transfer.
std::string timeLimitWords(const char* errorBuffer, const TimeLimits& limits);

} // namespace quarvel::transfer
