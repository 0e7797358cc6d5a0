#pragma once

#include "settings/SettingKeys.h"

#include <QColor>

#include <cstdint>

// Colour numbers as the store keeps them: 0x00BBGGRR for an RGB colour (red
// in the low byte), or 0x800000nn for the desktop's colour number nn, which
// follows the desktop's palette instead of naming fixed values.
namespace quarvel::ui {

inline constexpr std::int32_t kBlack = settings::kBlackColour;
inline constexpr std::int32_t kButtonFace = settings::kButtonFaceColour;

QColor colourFromNumber(std::int32_t number);
// Always an RGB number: a colour picked in the dialog is a fixed colour.
std::int32_t numberFromColour(const QColor& colour);

} // namespace quarvel::ui
