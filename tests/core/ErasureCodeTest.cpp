// The portable recovery code: GF(2^8) arithmetic, every kernel the
// processor offers, matrix inversion, and rebuilding lost data pieces from
// any k of the k + m pieces. Built for Windows too and run under wine.
#include "core/ErasureCode.h"
#include "core/GaloisField.h"
#include "core/GaloisMatrix.h"
#include "core/GaloisRegion.h"

#include "tests/support/RandomBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quarvel::core {
namespace {

using test::randomBytes;

std::string kernelName(GaloisKernel kernel)
{
    switch (kernel) {
    case GaloisKernel::Table:
        return "table";
    case GaloisKernel::Ssse3:
        return "SSSE3";
    case GaloisKernel::Avx2:
        return "AVX2";
    }
    return "?";
}

TEST(GaloisField, EveryNonZeroElementTimesItsInverseIsOne)
{
    // Zero has no inverse, so the run starts at 1. The counter is wider than a byte because a
    // std::uint8_t would wrap from 255 to 0 and the loop would never end.
    for (unsigned a = 1; a < 256; ++a)
        EXPECT_EQ(
            gf::multiply(static_cast<std::uint8_t>(a), gf::inverse(static_cast<std::uint8_t>(a))),
            1)
            << a;
}

TEST(GaloisField, ReducesByTheCodesPolynomial)
{
    // 2 x 0x80 is 0x100, one bit too wide for a byte; xor with the polynomial 0x11D brings it back
    // to 0x1D.
    EXPECT_EQ(gf::multiply(2, 0x80), 0x1D);
    EXPECT_EQ(gf::multiply(0, 0x53), 0);
    EXPECT_EQ(gf::multiply(0x53, 1), 0x53);
}

// Lengths around the vector widths, so that every kernel's tail is taken.
TEST(GaloisRegion, EveryKernelMatchesTheFieldByteForByte)
{
    std::mt19937 random(7);
    for (GaloisKernel kernel : supportedGaloisKernels()) {
        SCOPED_TRACE(kernelName(kernel));
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 16391u}) {
            const auto factor = static_cast<std::uint8_t>(random() & 0xFF);
            const auto source = randomBytes(random, length);
            // The target is five bytes longer than the source and starts out random. The whole of
            // it is compared, so a kernel that writes past the source's length, or overwrites
            // where it should xor, is caught.
            auto target = randomBytes(random, length + 5);
            auto expected = target;
            for (std::size_t i = 0; i < length; ++i)
                expected[i] ^= static_cast<std::byte>(
                    gf::multiply(factor, std::to_integer<std::uint8_t>(source[i])));
            multiplyAccumulate(kernel, factor, source, target);
            EXPECT_EQ(target, expected) << "length " << length << ", factor " << int(factor);
        }
    }
}

// Multiplies two n x n matrices stored row by row, entry (i, j) at i * n + j. Addition in GF(2^8)
// is xor, hence the ^= into a result that starts as zeros.
std::vector<std::uint8_t> product(const std::vector<std::uint8_t>& a,
                                  const std::vector<std::uint8_t>& b, int n)
{
    std::vector<std::uint8_t> result(a.size(), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int x = 0; x < n; ++x)
                result[std::size_t(i * n + j)] ^=
                    gf::multiply(a[std::size_t(i * n + x)], b[std::size_t(x * n + j)]);
    return result;
}

TEST(GaloisMatrix, AnInverseTimesTheMatrixIsTheIdentity)
{
    std::mt19937 random(11);
    int inverted = 0;
    for (int round = 0; round < 40; ++round) {
        const int n = 1 + int(random() % 12);
        std::vector<std::uint8_t> matrix(std::size_t(n * n));
        for (auto& value : matrix)
            value = static_cast<std::uint8_t>(random() & 0xFF);
        const auto inverse = invertGaloisMatrix(matrix, n);
        if (!inverse)
            continue;
        ++inverted;
        std::vector<std::uint8_t> identity(std::size_t(n * n), 0);
        for (int i = 0; i < n; ++i)
            identity[std::size_t(i * n + i)] = 1;
        EXPECT_EQ(product(matrix, *inverse, n), identity) << "n " << n;
    }
    // Without this count an inversion that refused everything would pass, as each round would take
    // the continue. Only about 1 random matrix in 256 is singular, so more than 30 of 40 is easily
    // reached.
    EXPECT_GT(inverted, 30);
}

TEST(GaloisMatrix, ASingularMatrixHasNoInverse)
{
    const std::vector<std::uint8_t> twoEqualRows{3, 7, 9, 3, 7, 9, 1, 2, 4};
    EXPECT_FALSE(invertGaloisMatrix(twoEqualRows, 3));
    const std::vector<std::uint8_t> dependentRows{1, 2, 2, 4}; // row 2 = 2 x row 1
    EXPECT_FALSE(invertGaloisMatrix(dependentRows, 2));
}

// A code's pieces, encoded with the portable accumulator in segments.
struct CodedPieces
{
    std::vector<std::vector<std::byte>> pieces; // data, then recovery
};

// Makes k random data pieces, the last of lastLength bytes, and m recovery pieces of length bytes.
// lastLength must not exceed length, because the outputs hold no more than that.
CodedPieces encode(int k, int m, std::size_t length, std::size_t lastLength, std::size_t segment,
                   std::mt19937& random)
{
    CodedPieces coded;
    for (int j = 0; j < k; ++j)
        coded.pieces.push_back(randomBytes(random, j + 1 == k ? lastLength : length));
    // Recovery pieces start as zeros since the accumulator adds into them.
    for (int r = 0; r < m; ++r)
        coded.pieces.emplace_back(length);
    auto accumulator = portableAccumulator(k, m, recoveryCoefficients(k, m));
    // Byte i of a recovery piece depends only on byte i of the data pieces, so the work may be cut
    // anywhere. Length 1000 in segments of 256 gives offsets 0, 256, 512 and 768, the last with
    // 232 bytes.
    for (std::size_t offset = 0; offset < length; offset += segment) {
        std::vector<std::byte*> outputs;
        for (int r = 0; r < m; ++r)
            outputs.push_back(coded.pieces[std::size_t(k + r)].data() + offset);
        for (int j = 0; j < k; ++j) {
            const auto& piece = coded.pieces[std::size_t(j)];
            // A short last piece counts as if padded with zeros, which add nothing, so it is left
            // out once the offset reaches its end. A piece of 777 bytes still gives 9 at offset
            // 768. The condition also keeps the unsigned subtraction below from wrapping.
            if (offset < piece.size())
                accumulator->add(
                    j, std::span(piece).subspan(offset, std::min(segment, piece.size() - offset)),
                    outputs);
        }
    }
    return coded;
}

struct LossCase
{
    const char* name;
    int k;
    int m;
    std::vector<int> lost; // pieces, data or recovery
    bool rebuildable;
};

class RebuildFromPieces : public testing::TestWithParam<LossCase>
{
};

TEST_P(RebuildFromPieces, GivesBackTheDataWhenKPiecesRemain)
{
    const LossCase& loss = GetParam();
    std::mt19937 random(13);
    const std::size_t length = 1000;
    const CodedPieces coded = encode(loss.k, loss.m, length, 777, 256, random);
    std::vector<bool> present(std::size_t(loss.k + loss.m), true);
    for (int piece : loss.lost)
        present[std::size_t(piece)] = false;
    const auto recipe = rebuildRecipe(loss.k, loss.m, present);
    ASSERT_EQ(recipe.has_value(), loss.rebuildable);
    if (!recipe)
        return;
    std::vector<std::vector<std::byte>> rebuilt(recipe->lost.size(),
                                                std::vector<std::byte>(length));
    std::vector<std::byte*> outputs;
    for (auto& piece : rebuilt)
        outputs.push_back(piece.data());
    // Decoding is the same operation as encoding, with the recipe's sources as inputs and its lost
    // pieces as outputs.
    auto accumulator = portableAccumulator(int(recipe->sources.size()), int(recipe->lost.size()),
                                           recipe->coefficients);
    // Column j of the coefficients belongs to sources[j], so a source goes in under its place in
    // the recipe, not under its piece number.
    for (std::size_t j = 0; j < recipe->sources.size(); ++j)
        accumulator->add(int(j), coded.pieces[std::size_t(recipe->sources[j])], outputs);
    for (std::size_t i = 0; i < recipe->lost.size(); ++i) {
        const auto& original = coded.pieces[std::size_t(recipe->lost[i])];
        rebuilt[i].resize(original.size()); // the zero padding of a short piece
        EXPECT_EQ(rebuilt[i], original) << "piece " << recipe->lost[i];
    }
}

// Lost numbers from k up are recovery pieces: in RecoveryLostToo, 7 is the second of the three.
// OneTooMany leaves 5 of 8 pieces where 6 are needed. The widest codes have 231 + 24 = 255 pieces;
// the last case loses 24 data pieces, the short piece 230 among them, so all the recovery pieces
// are needed.
INSTANTIATE_TEST_SUITE_P(
    LossPatterns, RebuildFromPieces,
    testing::Values(LossCase{"NothingLost", 5, 2, {}, true},
                    LossCase{"OneDataPiece", 5, 2, {3}, true},
                    LossCase{"AsManyAsRecovery", 10, 3, {0, 4, 9}, true},
                    LossCase{"TheShortLastPiece", 4, 1, {3}, true},
                    LossCase{"RecoveryLostToo", 6, 3, {1, 2, 7}, true},
                    LossCase{"OnlyRecoveryLost", 6, 2, {6, 7}, true},
                    LossCase{"OneTooMany", 6, 2, {0, 1, 2}, false},
                    LossCase{"OneDataPieceAlone", 1, 1, {0}, true},
                    LossCase{"WidestCode", 231, 24, {0, 17, 100, 200, 230, 231, 240, 254}, true},
                    LossCase{"WidestCodeAllRecoveryUsed",
                             231,
                             24,
                             {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 230},
                             true}),
    [](const testing::TestParamInfo<LossCase>& loss) { return std::string(loss.param.name); });

} // namespace
} // namespace quarvel::core
