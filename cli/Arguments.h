#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarvel::cli {

// A long option a command knows, named without its leading "--".
struct KnownOption
{
    std::string_view name;
    bool takesValue = false;
};

// The words after a command's name, split into options and operands, with
// the conventions of the GNU tools: "--name VALUE" or "--name=VALUE", "-h"
// for "--help", and "--" ending the options so that a file may start with "-".
class Arguments
{
public:
    // The parsed words, or the text of a usage error.
    static std::variant<Arguments, std::string> parse(std::span<const std::string> words,
                                                      std::span<const KnownOption> known);

    bool has(std::string_view name) const;
    // The value of an option that takes one; the last one given wins.
    std::optional<std::string> value(std::string_view name) const;
    const std::vector<std::string>& operands() const { return m_operands; }
    // The first operand, or fallback when none was given.
    std::string operandOr(std::string_view fallback) const
    {
        return m_operands.empty() ? std::string(fallback) : m_operands.front();
    }

private:
    std::map<std::string, std::string, std::less<>> m_options;
    std::vector<std::string> m_operands;
};

} // namespace quarvel::cli
