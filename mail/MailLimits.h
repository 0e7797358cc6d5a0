#pragma once

namespace quarvel::mail {

// How long a mail connection waits before it calls a server gone.
struct MailLimits
{
    long connectSeconds = 30;
    long responseSeconds = 60;
    // Below one byte a second for this long is a stalled connection.
    long lowSpeedSeconds = 60;
};

} // namespace quarvel::mail
