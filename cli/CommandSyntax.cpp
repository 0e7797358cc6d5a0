/*
 * Runs the steps shared by the commands before their own work: parse the words, answer a request
 * for help, and check the number of operands. A caller gets either the arguments or an exit status
 * to return at once, with the output already written.
 */
#include "cli/CommandSyntax.h"

#include "cli/Console.h"

#include <iostream>
#include <vector>

namespace quarvel::cli {

std::variant<Arguments, int> parseCommand(const CommandSyntax& syntax,
                                          std::span<const std::string> words)
{
    std::vector<KnownOption> known(syntax.options.begin(), syntax.options.end());
    known.push_back({"help", false});
    auto parsed = Arguments::parse(words, known);
    const std::string command(syntax.name);
    if (const auto* error = std::get_if<std::string>(&parsed))
        return usageError(command + ": " + *error);
    Arguments& arguments = std::get<Arguments>(parsed);
    // Help is answered before operands are counted, so it works without a required operand.
    if (arguments.has("help")) {
        std::cout << syntax.help;
        return kSuccess;
    }
    const auto& operands = arguments.operands();
    if (operands.size() < syntax.minOperands)
        return usageError(command + ": missing " + std::string(syntax.operand));
    if (operands.size() > syntax.maxOperands)
        return usageError(command + ": extra operand '" + operands[syntax.maxOperands] + "'");
    return std::move(arguments);
}

} // namespace quarvel::cli
