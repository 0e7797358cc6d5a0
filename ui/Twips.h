#pragma once

#include <QRect>

namespace quarvel::ui {

// Window layouts are given in twips: 15 to a pixel at 96 dots per inch.
constexpr int twips(int value)
{
    return (value + 7) / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

} // namespace quarvel::ui
