#pragma once

#include <cstdint>

class QWidget;

// The main window's label and button colours, kept on each control as a
// colour number so that the options dialog can read back exactly what was
// applied (a desktop colour included).
namespace quarvel::ui {

// The text colour; black until set.
void setForeColour(QWidget& control, std::int32_t number);
std::int32_t foreColour(const QWidget& control);
// The background colour; the desktop's button face until set.
void setBackColour(QWidget& control, std::int32_t number);
std::int32_t backColour(const QWidget& control);

} // namespace quarvel::ui
