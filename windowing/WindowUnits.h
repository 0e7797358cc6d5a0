#pragma once

namespace quarvel {

// Window layouts are given in twips: 15 to a pixel at 96 dots per inch.
constexpr int twips(int value)
{
    return (value + 7) / 15;
}

} // namespace quarvel
