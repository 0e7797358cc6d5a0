/*
 * Computes 128-bit XXH3 digests of data fed in pieces and prints them as hex. update passes the
 * bytes to a hashing function chosen by processor, which works on the one state that reset starts
 * over and digest reads. How the data is split into pieces does not affect the result.
 */
#include "core/ContentDigest.h"

// Header-only: Mendrel stays one static program with nothing to install.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace quarvel::core {

#if QUARVEL_XXH3_WIDE
namespace detail {
void updateXxh3WithAvx2(void* state, const void* data, std::size_t size);
void updateXxh3WithAvx512(void* state, const void* data, std::size_t size);
} // namespace detail
#endif

namespace {

using Xxh3Update = void (*)(void* state, const void* data, std::size_t size);

void updateXxh3Portably(void* state, const void* data, std::size_t size)
{
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state), data, size);
}

// The widest vectors the processor has: AVX2 hashes twice as fast as the
// SSE2 that every x86-64 processor has, AVX-512 another tenth faster.
Xxh3Update fastestXxh3Update()
{
#if QUARVEL_XXH3_WIDE
    // The wider set is asked for first, since a processor with AVX-512 has AVX2 too and would
    // otherwise stop there.
    if (__builtin_cpu_supports("avx512f"))
        return detail::updateXxh3WithAvx512;
    if (__builtin_cpu_supports("avx2"))
        return detail::updateXxh3WithAvx2;
#endif
    return updateXxh3Portably;
}

} // namespace

struct ContentDigest::State
{
    XXH3_state_t xxh;
};

ContentDigest::ContentDigest() : m_state(std::make_unique<State>())
{
    reset();
}

// Defaulted here, below State, because unique_ptr needs the complete type to delete it. A
// moved-from digest holds no state and must be assigned to before it is used.
ContentDigest::~ContentDigest() = default;
ContentDigest::ContentDigest(ContentDigest&&) noexcept = default;
ContentDigest& ContentDigest::operator=(ContentDigest&&) noexcept = default;

void ContentDigest::reset()
{
    XXH3_128bits_reset(&m_state->xxh);
}

void ContentDigest::update(std::span<const std::byte> bytes)
{
    // A static local, so the processor is asked once, at the first update.
    static const Xxh3Update fastest = fastestXxh3Update();
    fastest(&m_state->xxh, bytes.data(), bytes.size());
}

Digest128 ContentDigest::digest() const
{
    XXH128_canonical_t canonical;
    // The canonical form has a fixed byte order, so the digest's bytes are the same on every
    // processor.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&m_state->xxh));
    Digest128 result;
    static_assert(sizeof canonical.digest == sizeof result);
    std::memcpy(result.data(), canonical.digest, result.size());
    return result;
}

std::string toHex(const Digest128& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::byte b : digest) {
        const auto value = std::to_integer<unsigned>(b);
        // High half first: the byte 0x3F gives "3f".
        text += kDigits[value >> 4];
        text += kDigits[value & 0xF];
    }
    return text;
}

} // namespace quarvel::core
