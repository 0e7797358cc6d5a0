/*
 * Colours a control through its palette and keeps the colour number beside it as a dynamic
 * property. The palette alone would not do, since it holds the resolved colour, from which a
 * desktop colour number cannot be read back.
 */
#include "ui/appearance/ControlColours.h"

#include "ui/appearance/ColourNumber.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace quarvel::ui {
namespace {

constexpr const char* kForeColour = "quarvelForeColour";
constexpr const char* kBackColour = "quarvelBackColour";

std::int32_t storedNumber(const QWidget& control, const char* property, std::int32_t fallback)
{
    const QVariant value = control.property(property);
    // QObject gives an invalid QVariant for a property that was never set, which tells "not set"
    // apart from a stored 0, the number for black.
    return value.isValid() ? value.toInt() : fallback;
}

void paint(QWidget& control, const char* property, QPalette::ColorRole role, std::int32_t number)
{
    control.setProperty(property, number);
    // The palette is a copy; changing one role and setting it back leaves the control's other
    // roles as they were.
    QPalette palette = control.palette();
    palette.setColor(role, colourFromNumber(number));
    control.setPalette(palette);
}

} // namespace

void setForeColour(QWidget& control, std::int32_t number)
{
    paint(control, kForeColour, QPalette::WindowText, number);
}

std::int32_t foreColour(const QWidget& control)
{
    return storedNumber(control, kForeColour, kBlack);
}

void setBackColour(QWidget& control, std::int32_t number)
{
    // The widget style paints a push button from the palette's button colour.
    paint(control, kBackColour, QPalette::Button, number);
}

std::int32_t backColour(const QWidget& control)
{
    return storedNumber(control, kBackColour, kButtonFace);
}

} // namespace quarvel::ui
