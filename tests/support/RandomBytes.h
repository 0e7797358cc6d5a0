#pragma once

#include <cstddef>
#include <random>
#include <vector>

// Header-only, so that tests built for Windows take it without the rest of
// the support library.
namespace quarvel::test {

inline std::vector<std::byte> randomBytes(std::mt19937& random, std::size_t length)
{
    std::vector<std::byte> bytes(length);
    for (std::byte& b : bytes)
        b = static_cast<std::byte>(random() & 0xFF);
    return bytes;
}

} // namespace quarvel::test
