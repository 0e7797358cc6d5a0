#include "Error.h"

#include <cerrno>
#include <cstring>

namespace quarvel::core {

Error Error::fromErrno(int err, std::string path)
{
    ErrorKind kind = ErrorKind::Other;
    if (err == ENOSPC || err == EDQUOT)
        kind = ErrorKind::DiskFull;
    else if (err == ENOENT)
        kind = ErrorKind::NotFound;
    return Error{kind, std::move(path), std::strerror(err)};
}

Error Error::invalid(std::string path, std::string reason)
{
    return Error{ErrorKind::Invalid, std::move(path), std::move(reason)};
}

std::string Error::describe() const
{
    return path.empty() ? reason : path + ": " + reason;
}

} // namespace quarvel::core
