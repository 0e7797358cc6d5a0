/*
 * Builds the common kinds of error by name and turns one into text; the cancelled and other kinds
 * leave the path empty, which describe() checks for.
 */
#include "core/Error.h"

namespace quarvel::core {

Error Error::invalid(std::string path, std::string reason)
{
    return Error{ErrorKind::Invalid, std::move(path), std::move(reason)};
}

Error Error::other(std::string reason)
{
    return Error{ErrorKind::Other, {}, std::move(reason)};
}

Error Error::cancelled(std::string reason)
{
    return Error{ErrorKind::Cancelled, {}, std::move(reason)};
}

std::string Error::describe() const
{
    return path.empty() ? reason : path + ": " + reason;
}

} // namespace quarvel::core
