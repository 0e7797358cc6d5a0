/*
 * Binds the kit choice to its stored words through the shared table lookups, so reading and
 * writing use the same spellings.
 */
#include "settings/KitChoiceWords.h"

#include "settings/ChoiceWords.h"

namespace quarvel::settings {
namespace {

// Both stays first: parseChoice returns the first row for empty text.
constexpr ChoiceWord<core::KitChoice> kKitWords[] = {{core::KitChoice::Both, "both"},
                                                     {core::KitChoice::Windows, "windows"},
                                                     {core::KitChoice::Linux, "linux"}};

} // namespace

std::optional<core::KitChoice> parseKitChoice(const QString& word)
{
    return parseChoice(kKitWords, word);
}

QString kitChoiceWord(core::KitChoice choice)
{
    return choiceWord(kKitWords, choice);
}

} // namespace quarvel::settings
