/*
 * Turns a layout rectangle in twips into pixels, rounding each number separately.
 */
#pragma once

#include "windowing/WindowUnits.h"

#include <QRect>

namespace quarvel::ui {

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

} // namespace quarvel::ui
