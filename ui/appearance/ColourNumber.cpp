/*
 * Converts between stored colour numbers and QColor. The top bit decides how a number is read:
 * set, the low byte picks a role in the application's palette; clear, the three low bytes are red,
 * green and blue.
 */
#include "ui/appearance/ColourNumber.h"

#include <QGuiApplication>
#include <QPalette>

namespace quarvel::ui {
namespace {

constexpr std::uint32_t kSystemFlag = 0x80000000u;

// The desktop colour numbers that have a counterpart in Qt's palette; the
// rest (captions, borders, the desktop itself) fall back to the window colour.
QPalette::ColorRole roleOfSystemColour(std::uint32_t index)
{
    switch (index) {
    case 5:
        return QPalette::Base;
    case 7:
    case 8:
        return QPalette::Text;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15:
        return QPalette::Button;
    case 16:
        return QPalette::Dark;
    case 17:
        return QPalette::PlaceholderText;
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light;
    case 21:
        return QPalette::Shadow;
    case 22:
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    default:
        return QPalette::Window;
    }
}

} // namespace

QColor colourFromNumber(std::int32_t number)
{
    // Unsigned bits keep the shifts and masks free of the sign: 0x8000000F is negative as a signed
    // number, yet it gives index 15 and so the button role.
    const auto bits = static_cast<std::uint32_t>(number);
    if ((bits & kSystemFlag) != 0)
        return QGuiApplication::palette().color(roleOfSystemColour(bits & 0xFFu));
    // For example, 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

std::int32_t numberFromColour(const QColor& colour)
{
    // A QColor may be held in another model such as HSV, so it is converted first. Alpha is
    // dropped and the top byte stays 0, so the result is never taken for a desktop colour.
    const QColor rgb = colour.toRgb();
    const auto bits = static_cast<std::uint32_t>(rgb.red()) |
                      (static_cast<std::uint32_t>(rgb.green()) << 8) |
                      (static_cast<std::uint32_t>(rgb.blue()) << 16);
    return static_cast<std::int32_t>(bits);
}

} // namespace quarvel::ui
