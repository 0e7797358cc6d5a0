#include "core/Error.h"

namespace quarvel::core {

Error Error::invalid(std::string path, std::string reason)
{
    return Error{ErrorKind::Invalid, std::move(path), std::move(reason)};
}

std::string Error::describe() const
{
    return path.empty() ? reason : path + ": " + reason;
}

} // namespace quarvel::core
