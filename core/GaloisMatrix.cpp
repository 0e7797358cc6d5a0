/*
 * Inverts a matrix on two separate arrays that go through the same row operations: left starts as
 * a copy of the input, right as the identity. Once left has become the identity, right holds the
 * inverse. The caller's matrix stays unchanged, and an n of 0 yields an empty vector rather than
 * nullopt.
 */
#include "core/GaloisMatrix.h"

#include "core/GaloisField.h"

#include <cassert>
#include <utility>

namespace quarvel::core {

// Gauss-Jordan elimination on [matrix | identity]; in GF(2^8) subtraction
// is addition, and addition is XOR.
std::optional<std::vector<std::uint8_t>> invertGaloisMatrix(std::span<const std::uint8_t> matrix,
                                                            int n)
{
    assert(n >= 0 && matrix.size() == static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::uint8_t> left(matrix.begin(), matrix.end());
    std::vector<std::uint8_t> right(size * size, 0);
    for (std::size_t i = 0; i < size; ++i)
        right[i * size + i] = 1;
    const auto row = [size](std::vector<std::uint8_t>& m, std::size_t r) {
        return std::span<std::uint8_t>(m).subspan(r * size, size);
    };
    for (std::size_t column = 0; column < size; ++column) {
        // Rows above column already hold their pivots, so the search starts at column. The
        // arithmetic is exact, so the first nonzero entry serves as well as a larger one.
        std::size_t pivot = column;
        while (pivot < size && left[pivot * size + column] == 0)
            ++pivot;
        if (pivot == size)
            return std::nullopt;
        if (pivot != column) {
            std::swap_ranges(row(left, pivot).begin(), row(left, pivot).end(),
                             row(left, column).begin());
            std::swap_ranges(row(right, pivot).begin(), row(right, pivot).end(),
                             row(right, column).begin());
        }
        // The pivot search ensures a nonzero entry here, which inverse requires.
        const std::uint8_t scale = gf::inverse(left[column * size + column]);
        for (std::size_t j = 0; j < size; ++j) {
            left[column * size + j] = gf::multiply(scale, left[column * size + j]);
            right[column * size + j] = gf::multiply(scale, right[column * size + j]);
        }
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (std::size_t r = 0; r < size; ++r) {
            // Copied before the inner loop, which turns this very entry into factor ^ factor * 1 =
            // 0 on its way.
            const std::uint8_t factor = left[r * size + column];
            if (r == column || factor == 0)
                continue;
            for (std::size_t j = 0; j < size; ++j) {
                left[r * size + j] ^= gf::multiply(factor, left[column * size + j]);
                right[r * size + j] ^= gf::multiply(factor, right[column * size + j]);
            }
        }
    }
    return right;
}

} // namespace quarvel::core
