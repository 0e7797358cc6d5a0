#pragma once

#include <cstdint>

// Arithmetic in GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1
// (0x11D), the field of the recovery chunks' Reed-Solomon code.
namespace quarvel::core::gf {

std::uint8_t multiply(std::uint8_t a, std::uint8_t b);
// The multiplicative inverse; a must not be 0.
std::uint8_t inverse(std::uint8_t a);

} // namespace quarvel::core::gf
