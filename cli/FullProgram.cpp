/*
 * Decides which commands belong to the second program and replaces the current process with it.
 * The arguments pass through unchanged, so that program parses them itself.
 */
#include "cli/FullProgram.h"

#include "cli/Console.h"
#include "core/FileOps.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace quarvel::cli {

namespace {

constexpr const char* kFullProgramName = "quarvel-full";

} // namespace

bool isFullProgramCommand(std::string_view command)
{
    return command == "slice" || command == "upload" || command == "mail";
}

int runFullProgram(char* argv[])
{
    // Our own folder, not PATH: the two programs are installed together.
    const auto folder = core::programDirectory();
    if (!folder) {
        printError(folder.error().describe());
        return kFailure;
    }
    const std::string program = core::joinPath(folder.value(), kFullProgramName);
    ::execv(program.c_str(), argv);
    // execv comes back only when it has failed, so reaching this line already means an error, and
    // errno holds its reason.
    printError("cannot run " + program + ": " + std::strerror(errno));
    return kFailure;
}

} // namespace quarvel::cli
