#pragma once

#include "transfer/TimeLimits.h"

namespace quarvel::mail {

// How long a mail connection waits before it calls a server gone.
using MailLimits = transfer::TimeLimits;

} // namespace quarvel::mail
