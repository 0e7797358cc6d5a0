#pragma once

#include "core/Error.h"

#include <string>

namespace quarvel::core::platform {

// Maps errno: ENOSPC and EDQUOT are a full disk, ENOENT a missing file.
Error posixError(int err, std::string path, FailedSide side = FailedSide::Unknown);

} // namespace quarvel::core::platform
