#pragma once

#include "cli/Arguments.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quarvel::cli {

// What a command accepts, and the help that --help prints for it.
struct CommandSyntax
{
    std::string_view name;
    std::span<const KnownOption> options; // --help is always known
    std::string_view operand;             // "FILE", "DIR": named in usage errors
    std::size_t minOperands = 0;
    std::size_t maxOperands = 0;
    std::string_view help;
};

// The command's arguments, or the exit status when the command ends here:
// success after printing the help that --help asked for, a usage error after
// saying what was wrong.
std::variant<Arguments, int> parseCommand(const CommandSyntax& syntax,
                                          std::span<const std::string> words);

} // namespace quarvel::cli
