#pragma once

#include <QColor>

#include <cstdint>

// Colour numbers as the store keeps them: 0x00BBGGRR for an RGB colour (red
// in the low byte), or 0x800000nn for the desktop's colour number nn, which
// follows the desktop's palette instead of naming fixed values.
namespace quarvel::ui {

inline constexpr std::int32_t kBlack = 0;
// 0x8000000F, stored as the text -2147483633.
inline constexpr std::int32_t kButtonFace = static_cast<std::int32_t>(0x8000000Fu);

QColor colourFromNumber(std::int32_t number);
// Always an RGB number: a colour picked in the dialog is a fixed colour.
std::int32_t numberFromColour(const QColor& colour);

} // namespace quarvel::ui
