#pragma once

#include "core/Error.h"

#include <string>

namespace quarvel::ftp {

// How one file's upload ended: outcome is ok when the file arrived.
struct FileResult
{
    std::string name;
    core::Status outcome;
};

} // namespace quarvel::ftp
