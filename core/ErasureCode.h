#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The recovery chunks' code: systematic Reed-Solomon over GF(2^8) with a
// Cauchy matrix. A code of k data pieces and m recovery pieces numbers them
// 0 .. k-1 (data) and k .. k+m-1 (recovery); recovery piece k+r is the sum
// over j of coefficient(r, j) * data piece j, with coefficient 1 / ((k+r) ^ j)
// (the lower rows of ISA-L's gf_gen_cauchy1_matrix). Any k of the k+m
// pieces give back the data, so k + m is at most kMaxCodePieces.
namespace quarvel::core {

inline constexpr int kMaxCodePieces = 255;

// The unit of encoding: every source at one offset, small enough that all
// outputs' segments stay in the processor's cache.
inline constexpr std::int64_t kCodeSegment = 16 << 10;

// The m x k coefficients of the recovery pieces, row-major.
std::vector<std::uint8_t> recoveryCoefficients(int k, int m);

// How to rebuild lost data pieces: lost[i] = sum over j of
// coefficients[i * sources.size() + j] * piece sources[j].
struct RebuildRecipe
{
    std::vector<int> sources; // k present pieces, data before recovery
    std::vector<int> lost;    // the missing data pieces, ascending
    std::vector<std::uint8_t> coefficients;
};

// The recipe for a code of k + m pieces of which present[i] says which are
// at hand; nothing when fewer than k are.
std::optional<RebuildRecipe> rebuildRecipe(int k, int m, const std::vector<bool>& present);

// Adds sources into outputs one segment at a time, so that no piece is ever
// held whole: outputs[r][i] ^= coefficient(r, source) * segment[i]. Outputs
// start as zeros and are as long as the longest segment; a shorter segment
// counts as padded with zeros.
class CodeAccumulator
{
public:
    virtual ~CodeAccumulator() = default;
    virtual void add(int source, std::span<const std::byte> segment,
                     std::span<std::byte* const> outputs) = 0;
};

// coefficients is outputs x sources, row-major.
std::unique_ptr<CodeAccumulator> portableAccumulator(int sources, int outputs,
                                                     std::vector<std::uint8_t> coefficients);

} // namespace quarvel::core
