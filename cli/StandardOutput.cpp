/*
 * Flushes both stream layers over standard output and turns a failure in either into one message
 * and a false return.
 */
#include "cli/StandardOutput.h"

#include "cli/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace quarvel::cli {

bool closeStandardOutput()
{
    // Successful calls need not reset errno, so a stale value could otherwise be printed as the
    // reason.
    errno = 0;
    std::cout.flush();
    const bool streamFailed = !std::cout;
    const int streamError = errno;
    // The C stream too: the C++ one writes through it.
    errno = 0;
    const bool cFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    const int error = streamError != 0 ? streamError : errno;
    if (!streamFailed && !cFailed)
        return true;
    printError(std::string("write error") +
               (error != 0 ? ": " + std::string(std::strerror(error)) : ""));
    return false;
}

} // namespace quarvel::cli
