/*
 * Builds the coefficients of an erasure code over a byte-sized Galois field and applies them to
 * data. Pieces 0 to k - 1 are the data itself, and pieces k to k + m - 1 are recovery pieces.
 * recoveryCoefficients gives the rows that make the recovery pieces, and rebuildRecipe the rows
 * that turn k surviving pieces back into the lost data. Both tables hold one row per output and
 * one column per source, the layout that the accumulator expects.
 */
#include "core/ErasureCode.h"

#include "core/GaloisField.h"
#include "core/GaloisMatrix.h"
#include "core/GaloisRegion.h"

#include <cassert>

namespace quarvel::core {

std::vector<std::uint8_t> recoveryCoefficients(int k, int m)
{
    assert(k >= 1 && m >= 0 && k + m <= kMaxCodePieces);
    std::vector<std::uint8_t> coefficients;
    coefficients.reserve(static_cast<std::size_t>(k) * static_cast<std::size_t>(m));
    for (int r = 0; r < m; ++r) {
        // k + r is at least k and j is below it, so the two differ and the XOR is never 0, which
        // has no inverse. With k = 4, r = 1 and j = 2 the entry is the inverse of 5 ^ 2 = 7.
        for (int j = 0; j < k; ++j)
            coefficients.push_back(gf::inverse(static_cast<std::uint8_t>((k + r) ^ j)));
    }
    return coefficients;
}

namespace {

// Row `piece` of the whole (k + m) x k generator: identity, then Cauchy.
void appendGeneratorRow(int k, int piece, const std::vector<std::uint8_t>& recovery,
                        std::vector<std::uint8_t>& matrix)
{
    if (piece < k) {
        for (int j = 0; j < k; ++j)
            matrix.push_back(j == piece ? 1 : 0);
        return;
    }
    const auto first = recovery.begin() + static_cast<std::ptrdiff_t>(piece - k) * k;
    matrix.insert(matrix.end(), first, first + k);
}

} // namespace

std::optional<RebuildRecipe> rebuildRecipe(int k, int m, const std::vector<bool>& present)
{
    assert(static_cast<int>(present.size()) == k + m);
    RebuildRecipe recipe;
    // Takes the lowest-numbered k survivors, so data pieces come before recovery pieces. Column s
    // of the coefficients belongs to sources[s], not to piece s.
    for (int piece = 0; piece < k + m && static_cast<int>(recipe.sources.size()) < k; ++piece) {
        if (present[static_cast<std::size_t>(piece)])
            recipe.sources.push_back(piece);
    }
    if (static_cast<int>(recipe.sources.size()) < k)
        return std::nullopt;
    // Only data pieces are listed; a missing recovery piece is not. With k = 4, m = 2 and piece 1
    // gone, the sources are 0, 2, 3 and 4, and lost holds 1.
    for (int piece = 0; piece < k; ++piece) {
        if (!present[static_cast<std::size_t>(piece)])
            recipe.lost.push_back(piece);
    }
    if (recipe.lost.empty())
        return recipe;
    const std::vector<std::uint8_t> recovery = recoveryCoefficients(k, m);
    std::vector<std::uint8_t> chosen;
    chosen.reserve(static_cast<std::size_t>(k) * static_cast<std::size_t>(k));
    for (int piece : recipe.sources)
        appendGeneratorRow(k, piece, recovery, chosen);
    // Every square part of a Cauchy matrix is invertible, so this holds for
    // any k pieces; a failure would be a fault of this code, not of input.
    const auto inverse = invertGaloisMatrix(chosen, k);
    if (!inverse)
        return std::nullopt;
    // The chosen rows times the data give the survivors, so the inverse times the survivors gives
    // the data, and its row number is the data piece's number.
    for (int piece : recipe.lost) {
        const auto row = inverse->begin() + static_cast<std::ptrdiff_t>(piece) * k;
        recipe.coefficients.insert(recipe.coefficients.end(), row, row + k);
    }
    return recipe;
}

namespace {

class PortableAccumulator final : public CodeAccumulator
{
public:
    PortableAccumulator(int sources, int outputs, std::vector<std::uint8_t> coefficients)
        : m_sources(sources), m_outputs(outputs), m_coefficients(std::move(coefficients))
    {
        // Checks the member, since the parameter has been moved from by now.
        assert(m_coefficients.size() ==
               static_cast<std::size_t>(sources) * static_cast<std::size_t>(outputs));
    }

    // Adds one source's share to every output, so the outputs carry the sum from call to call.
    // Each output must have room for segment.size() bytes, as only its start is passed.
    void add(int source, std::span<const std::byte> segment,
             std::span<std::byte* const> outputs) override
    {
        assert(static_cast<int>(outputs.size()) == m_outputs && source >= 0 && source < m_sources);
        for (int r = 0; r < m_outputs; ++r) {
            // With 4 sources, output 1 and source 2 use entry 1 * 4 + 2 = 6.
            const std::uint8_t factor =
                m_coefficients[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_sources) +
                               static_cast<std::size_t>(source)];
            multiplyAccumulate(
                factor, segment,
                std::span<std::byte>(outputs[static_cast<std::size_t>(r)], segment.size()));
        }
    }

private:
    int m_sources;
    int m_outputs;
    std::vector<std::uint8_t> m_coefficients;
};

} // namespace

std::unique_ptr<CodeAccumulator> portableAccumulator(int sources, int outputs,
                                                     std::vector<std::uint8_t> coefficients)
{
    return std::make_unique<PortableAccumulator>(sources, outputs, std::move(coefficients));
}

} // namespace quarvel::core
