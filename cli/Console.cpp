/*
 * Writes the tool's messages to standard error and tells whether standard input and standard error
 * are terminals. Errors and notes share one prefix, and a usage error adds a hint and returns its
 * status.
 */
#include "cli/Console.h"

#include <iostream>
#include <unistd.h>

namespace quarvel::cli {

void printError(std::string_view message)
{
    printNote(message);
}

void printNote(std::string_view message)
{
    std::cerr << "quarvel: " << message << '\n';
}

int usageError(std::string_view message)
{
    printError(message);
    std::cerr << "Try 'quarvel --help' for more information.\n";
    return kUsageError;
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace quarvel::cli
