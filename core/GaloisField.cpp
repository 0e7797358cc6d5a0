/*
 * Multiplies and inverts field elements by adding and subtracting their logarithms to base 2,
 * using two tables built at compile time.
 */
#include "core/GaloisField.h"

#include <array>

namespace quarvel::core::gf {

namespace {

struct LogTables
{
    std::array<std::uint8_t, 512> exp{}; // doubled, so a sum of two logs needs no modulo
    std::array<std::uint8_t, 256> log{};
};

constexpr LogTables makeLogTables()
{
    LogTables tables;
    unsigned value = 1;
    for (unsigned power = 0; power < 255; ++power) {
        tables.exp[power] = static_cast<std::uint8_t>(value);
        tables.exp[power + 255] = static_cast<std::uint8_t>(value);
        tables.log[value] = static_cast<std::uint8_t>(power);
        value <<= 1;
        // Reduces modulo the field polynomial: 0x80 doubles to 0x100, and the XOR leaves 0x1D.
        if (value & 0x100)
            value ^= 0x11D;
    }
    return tables;
}

constexpr LogTables kTables = makeLogTables();

} // namespace

std::uint8_t multiply(std::uint8_t a, std::uint8_t b)
{
    // Zero has no logarithm; its entry in log stays 0, so without this test it would multiply like
    // 1.
    if (a == 0 || b == 0)
        return 0;
    return kTables.exp[static_cast<unsigned>(kTables.log[a]) + kTables.log[b]];
}

std::uint8_t inverse(std::uint8_t a)
{
    // For a = 1 this reads exp[255], the second copy of exp[0], which gives 1.
    return kTables.exp[255 - kTables.log[a]];
}

} // namespace quarvel::core::gf
