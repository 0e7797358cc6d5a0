#include "core/WorkerThread.h"

#include <exception>
#include <new>
#include <string>

namespace quarvel::core {

// "out of memory" fits a string's own storage: telling it takes no memory.
Error caughtError()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return Error::other("out of memory");
    } catch (const std::exception& error) {
        return Error::other("internal error: " + std::string(error.what()));
    } catch (...) {
        return Error::other("internal error of unknown kind");
    }
}

} // namespace quarvel::core
