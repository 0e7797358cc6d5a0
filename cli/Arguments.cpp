/*
 * Splits a command's words into options and operands in one pass from left to right. Options land
 * in a map by name without the leading dashes, operands keep their order, and the first word that
 * breaks the rules ends the pass with the text of a usage error. The caller's list of known
 * options decides which names pass and which consume a value.
 */
#include "cli/Arguments.h"

#include <algorithm>

namespace quarvel::cli {

namespace {

const KnownOption* findOption(std::span<const KnownOption> known, std::string_view name)
{
    const auto found = std::find_if(known.begin(), known.end(), [name](const KnownOption& option) {
        return option.name == name;
    });
    return found == known.end() ? nullptr : &*found;
}

} // namespace

std::variant<Arguments, std::string> Arguments::parse(std::span<const std::string> words,
                                                      std::span<const KnownOption> known)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" counts as an operand, and so does every word after "--", even one such as
        // "--to".
        if (optionsEnded || word == "-" || !word.starts_with('-')) {
            parsed.m_operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "-h") {
            // Indexing the map is enough to create the entry with an empty value, which is what
            // has() looks for.
            parsed.m_options["help"];
            continue;
        }
        if (!word.starts_with("--"))
            return "invalid option '" + word + "'";
        const std::size_t equals = word.find('=');
        // For "--to=x" equals is 4, so 2 characters from index 2 give "to"; without "=" npos takes
        // the rest.
        const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
        const KnownOption* option = findOption(known, name);
        if (option == nullptr)
            return "unrecognized option '--" + name + "'";
        if (!option->takesValue) {
            if (equals != std::string::npos)
                return "option '--" + name + "' doesn't allow an argument";
            parsed.m_options[name];
        } else if (equals != std::string::npos) {
            parsed.m_options[name] = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            // The next word is taken as the value even when it starts with "-", and the increment
            // keeps the loop from reading it again.
            parsed.m_options[name] = words[++i];
        } else {
            return "option '--" + name + "' requires an argument";
        }
    }
    return parsed;
}

bool Arguments::has(std::string_view name) const
{
    return m_options.find(name) != m_options.end();
}

std::optional<std::string> Arguments::value(std::string_view name) const
{
    const auto found = m_options.find(name);
    if (found == m_options.end())
        return std::nullopt;
    return found->second;
}

} // namespace quarvel::cli
