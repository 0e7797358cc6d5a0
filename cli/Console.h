#pragma once

#include <string_view>

// How the tool talks to its caller, after split and cat: messages on
// standard error prefixed "quarvel: ", and an exit status that scripts test.
namespace quarvel::cli {

enum ExitStatus
{
    kSuccess = 0,
    kFailure = 1,
    kUsageError = 2,
    kRepairable = 3, // verify: chunks are lost, and the recovery chunks rebuild them
};

// "quarvel: message" on standard error.
void printError(std::string_view message);
// A word on standard error that is no failure, in the form of printError.
void printNote(std::string_view message);
// Prints message and where help is found; returns kUsageError.
int usageError(std::string_view message);

bool standardInputIsTerminal();
bool standardErrorIsTerminal();

} // namespace quarvel::cli
