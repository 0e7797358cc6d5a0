// The portable recovery code against ISA-L, which encodes on Linux: the same
// field, the same Cauchy coefficients, the same inverses, the same bytes
// from random matrices and data, and ISA-L's recovery pieces rebuilt by the
// portable decoder that every reader shares.
#include "core/ErasureCode.h"
#include "core/GaloisField.h"
#include "core/GaloisMatrix.h"
#include "core/isal/IsalAccumulator.h"

#include <isa-l/erasure_code.h>

#include "tests/support/RandomBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quarvel::core {
namespace {

using test::randomBytes;

TEST(IsalCrossCheck, TheFieldIsIsaLs)
{
    for (unsigned a = 0; a < 256; ++a) {
        // All 65,536 pairs are compared. ASSERT ends the test at the first difference, since a
        // wrong field would otherwise report tens of thousands of them.
        for (unsigned b = 0; b < 256; ++b)
            ASSERT_EQ(gf::multiply(std::uint8_t(a), std::uint8_t(b)),
                      gf_mul(static_cast<unsigned char>(a), static_cast<unsigned char>(b)))
                << a << " x " << b;
        if (a != 0) {
            ASSERT_EQ(gf::inverse(std::uint8_t(a)), gf_inv(static_cast<unsigned char>(a))) << a;
        }
    }
}

TEST(IsalCrossCheck, RecoveryCoefficientsAreTheLowerRowsOfGfGenCauchy1Matrix)
{
    // From the smallest code to two that fill all 255 pieces, 212 + 43 and 231 + 24.
    for (const auto& [k, m] : {std::pair{1, 1}, {2, 1}, {11, 2}, {100, 10}, {212, 43}, {231, 24}}) {
        std::vector<unsigned char> matrix(std::size_t((k + m) * k));
        // ISA-L's second argument is the number of all rows, data and recovery together, not the
        // number of recovery rows.
        gf_gen_cauchy1_matrix(matrix.data(), k + m, k);
        // The first k rows are the identity, which stands for the data pieces themselves, so k * k
        // bytes are skipped. With k = 2 and m = 1 the matrix has 6 bytes and the one recovery row
        // starts at byte 4.
        const std::vector<std::uint8_t> lower(matrix.begin() + k * k, matrix.end());
        EXPECT_EQ(recoveryCoefficients(k, m), lower) << "k " << k << ", m " << m;
    }
}

TEST(IsalCrossCheck, InversesOfRandomMatricesAgree)
{
    std::mt19937 random(17);
    for (int round = 0; round < 60; ++round) {
        const int n = 1 + int(random() % 30);
        std::vector<std::uint8_t> matrix(std::size_t(n * n));
        for (auto& value : matrix)
            value = static_cast<std::uint8_t>(random() & 0xFF);
        // gf_invert_matrix destroys its input, and matrix is still needed for the portable
        // inversion, so it works on a copy.
        std::vector<unsigned char> in(matrix.begin(), matrix.end());
        std::vector<unsigned char> out(in.size());
        // It returns 0 on success.
        const bool isalInverted = gf_invert_matrix(in.data(), out.data(), n) == 0;
        const auto inverse = invertGaloisMatrix(matrix, n);
        // Both sides must also agree on which matrices are singular. A matrix has at most one
        // inverse, so where there is one the bytes have to be equal whatever way each side took.
        ASSERT_EQ(inverse.has_value(), isalInverted) << "n " << n;
        if (inverse) {
            EXPECT_EQ(*inverse, std::vector<std::uint8_t>(out.begin(), out.end())) << "n " << n;
        }
    }
}

// Random coefficients, random data, segments of random length (short ones
// too, which ISA-L hands to its plain code).
TEST(IsalCrossCheck, AccumulatorsGiveTheSameBytes)
{
    std::mt19937 random(19);
    for (int round = 0; round < 30; ++round) {
        const int sources = 1 + int(random() % 40);
        const int outputs = 1 + int(random() % 12);
        // One coefficient for each pair of source and output. They are plain random bytes, not a
        // usable code: here only the arithmetic is compared, and nothing is decoded.
        std::vector<std::uint8_t> coefficients(std::size_t(sources * outputs));
        for (auto& value : coefficients)
            value = static_cast<std::uint8_t>(random() & 0xFF);
        const std::size_t length = 1 + random() % 20000;
        std::vector<std::vector<std::byte>> portable(static_cast<std::size_t>(outputs),
                                                     std::vector<std::byte>(length));
        // A copy of the zeroed buffers, so both accumulators add into the same starting state.
        auto isal = portable;
        const auto pointers = [](std::vector<std::vector<std::byte>>& buffers) {
            std::vector<std::byte*> result;
            for (auto& buffer : buffers)
                result.push_back(buffer.data());
            return result;
        };
        auto portableAdder = portableAccumulator(sources, outputs, coefficients);
        auto isalAdder = isalAccumulator(sources, outputs, coefficients);
        for (int source = 0; source < sources; ++source) {
            // Between 1 and length bytes, so a segment never runs past the outputs. Both
            // accumulators get the same data in the same round.
            const auto data = randomBytes(random, 1 + random() % length);
            portableAdder->add(source, data, pointers(portable));
            isalAdder->add(source, data, pointers(isal));
        }
        // Whole buffers are compared once all sources are in, so a stray write behind a short
        // segment shows as well.
        ASSERT_EQ(portable, isal) << "round " << round << ": " << sources << " sources, " << outputs
                                  << " outputs, " << length << " bytes";
    }
}

TEST(IsalCrossCheck, ThePortableDecoderRebuildsWhatIsaLEncoded)
{
    std::mt19937 random(23);
    for (int round = 0; round < 20; ++round) {
        // At most 120 + 20 = 140 pieces, well within one code.
        const int k = 1 + int(random() % 120);
        const int m = 1 + int(random() % 20);
        const std::size_t length = 3000;
        std::vector<std::vector<std::byte>> pieces;
        for (int j = 0; j < k; ++j)
            pieces.push_back(randomBytes(random, length));
        for (int r = 0; r < m; ++r)
            pieces.emplace_back(length);
        std::vector<std::byte*> recovery;
        for (int r = 0; r < m; ++r)
            recovery.push_back(pieces[std::size_t(k + r)].data());
        auto encoder = isalAccumulator(k, m, recoveryCoefficients(k, m));
        // Segments of 1024, 1024 and 952 bytes. The output pointers move on with the offset, so
        // that each recovery byte is made from the data bytes at its own place.
        for (std::size_t offset = 0; offset < length; offset += 1024) {
            std::vector<std::byte*> at;
            for (std::byte* piece : recovery)
                at.push_back(piece + offset);
            for (int j = 0; j < k; ++j)
                encoder->add(j,
                             std::span(pieces[std::size_t(j)])
                                 .subspan(offset, std::min<std::size_t>(1024, length - offset)),
                             at);
        }
        std::vector<int> order(std::size_t(k + m));
        for (int i = 0; i < k + m; ++i)
            order[std::size_t(i)] = i;
        // After the shuffle the first m numbers are the lost pieces, data and recovery mixed.
        // Exactly k pieces remain, the fewest that can be decoded, so a recipe must exist in each
        // round.
        std::shuffle(order.begin(), order.end(), random);
        std::vector<bool> present(std::size_t(k + m), true);
        for (int i = 0; i < m; ++i)
            present[std::size_t(order[std::size_t(i)])] = false;
        const auto recipe = rebuildRecipe(k, m, present);
        ASSERT_TRUE(recipe);
        std::vector<std::vector<std::byte>> rebuilt(recipe->lost.size(),
                                                    std::vector<std::byte>(length));
        std::vector<std::byte*> outputs;
        for (auto& piece : rebuilt)
            outputs.push_back(piece.data());
        auto decoder = portableAccumulator(k, int(recipe->lost.size()), recipe->coefficients);
        // The decoder takes k sources, whichever pieces they are; sources[j] goes in as number j
        // because the coefficients are laid out in that order.
        for (int j = 0; j < k; ++j)
            decoder->add(j, pieces[std::size_t(recipe->sources[std::size_t(j)])], outputs);
        for (std::size_t i = 0; i < recipe->lost.size(); ++i)
            EXPECT_EQ(rebuilt[i], pieces[std::size_t(recipe->lost[i])])
                << "k " << k << ", m " << m << ", piece " << recipe->lost[i];
    }
}

} // namespace
} // namespace quarvel::core
