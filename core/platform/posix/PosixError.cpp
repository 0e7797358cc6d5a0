/*
 * Turns an errno value into an Error that keeps the given path and side; a code not listed here
 * becomes Other, with strerror's text.
 */
#include "core/platform/posix/PosixError.h"

#include <cerrno>
#include <cstring>

namespace quarvel::core::platform {

Error posixError(int err, std::string path, FailedSide side)
{
    ErrorKind kind = ErrorKind::Other;
    if (err == ENOSPC || err == EDQUOT)
        kind = ErrorKind::DiskFull;
    else if (err == ENOENT)
        kind = ErrorKind::NotFound;
    else if (err == EEXIST)
        kind = ErrorKind::Exists;
    return Error{kind, std::move(path), std::strerror(err), side};
}

} // namespace quarvel::core::platform
