#pragma once

#include "core/Error.h"

#include <string>

namespace quarvel::core::platform {

// Maps a Win32 error code: a full disk, a missing file or folder, a name
// that exists; the reason is the system's own message.
Error win32Error(unsigned long code, std::string path, FailedSide side = FailedSide::Unknown);

} // namespace quarvel::core::platform
