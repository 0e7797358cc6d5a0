#pragma once

#include "core/KitChoice.h"

#include <QString>

#include <optional>

// The stored words of KitPrograms: "both" (also the empty text), "windows"
// or "linux"; any other word is nothing.
namespace quarvel::settings {

std::optional<core::KitChoice> parseKitChoice(const QString& word);
QString kitChoiceWord(core::KitChoice choice);
inline constexpr char kKitChoiceWords[] = "both, windows or linux";

} // namespace quarvel::settings
