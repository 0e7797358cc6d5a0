#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Square matrices over GF(2^8), row-major, as the recovery code needs them.
namespace quarvel::core {

// The inverse of the n x n matrix, or nothing when it is singular.
std::optional<std::vector<std::uint8_t>> invertGaloisMatrix(std::span<const std::uint8_t> matrix,
                                                            int n);

} // namespace quarvel::core
