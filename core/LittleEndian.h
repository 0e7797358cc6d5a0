/*
 * Stores and reads integers one byte at a time with shifts, so neither the machine's byte order
 * nor the alignment of the address matters.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The descriptor's numbers: little-endian, of 2, 4 or 8 bytes.
namespace quarvel::core {

inline void putLittleEndian(std::byte* at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

inline std::uint64_t getLittleEndian(const std::byte* at, int bytes)
{
    std::uint64_t value = 0;
    // Starts from the most significant byte: 34 12 gives 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | std::to_integer<std::uint64_t>(at[i]);
    return value;
}

} // namespace quarvel::core
