#include "core/ContentDigest.h"

#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_SCALAR
#include <xxhash.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using quarvel::core::ContentDigest;
using quarvel::core::Digest128;

namespace {

// xxHash's plain scalar code, the reference whatever vector code the
// digest picks on this processor.
Digest128 scalarDigest(const std::vector<std::byte>& data)
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(data.data(), data.size()));
    Digest128 digest;
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

} // namespace

// Lengths around xxHash's internal sizes (stripes of 64, blocks of 1,024,
// its 256-byte buffer), fed whole and in uneven pieces.
TEST(ContentDigest, EqualsTheScalarReferenceWhateverTheLengthAndPieces)
{
    std::mt19937 random(7);
    for (const std::size_t length :
         {0u, 1u, 16u, 17u, 128u, 129u, 240u, 241u, 1'024u, 1'025u, 65'536u, 1'048'577u}) {
        std::vector<std::byte> data(length);
        for (std::byte& b : data)
            b = static_cast<std::byte>(random());
        const Digest128 expected = scalarDigest(data);
        for (const std::size_t piece : {length + 1, std::size_t{1}, std::size_t{63},
                                        std::size_t{1'000}, std::size_t{65'537}}) {
            ContentDigest digest;
            for (std::size_t at = 0; at < length; at += piece)
                digest.update(std::span(data).subspan(at, std::min(piece, length - at)));
            EXPECT_EQ(digest.digest(), expected) << length << " bytes in pieces of " << piece;
        }
    }
}
