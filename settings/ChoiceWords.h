#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// A stored choice as a table of its words, read and written one way for
// every choice.
namespace quarvel::settings {

template <typename Choice> struct ChoiceWord
{
    Choice choice;
    const char* word;
};

// The first of the table is the default, which the empty text also names;
// any other unknown word is nothing.
template <typename Choice, std::size_t N>
std::optional<Choice> parseChoice(const ChoiceWord<Choice> (&words)[N], const QString& text)
{
    const QString word = text.trimmed();
    if (word.isEmpty())
        return words[0].choice;
    for (const ChoiceWord<Choice>& each : words)
        if (word == QLatin1String(each.word))
            return each.choice;
    return std::nullopt;
}

template <typename Choice, std::size_t N>
QString choiceWord(const ChoiceWord<Choice> (&words)[N], Choice choice)
{
    for (const ChoiceWord<Choice>& each : words)
        if (each.choice == choice)
            return QLatin1String(each.word);
    return QLatin1String(words[0].word);
}

} // namespace quarvel::settings
