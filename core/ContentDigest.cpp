#include "core/ContentDigest.h"

// Header-only: Mendrel stays one static program with nothing to install.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace quarvel::core {

#if QUARVEL_XXH3_AVX2
namespace detail {
void updateXxh3WithAvx2(void* state, const void* data, std::size_t size);
} // namespace detail

namespace {

// The same digest twice as fast where the processor has AVX2; the
// portable build stays at SSE2, which every x86-64 processor has.
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace
#endif

struct ContentDigest::State
{
    XXH3_state_t xxh;
};

ContentDigest::ContentDigest() : m_state(std::make_unique<State>())
{
    reset();
}

ContentDigest::~ContentDigest() = default;
ContentDigest::ContentDigest(ContentDigest&&) noexcept = default;
ContentDigest& ContentDigest::operator=(ContentDigest&&) noexcept = default;

void ContentDigest::reset()
{
    XXH3_128bits_reset(&m_state->xxh);
}

void ContentDigest::update(std::span<const std::byte> bytes)
{
#if QUARVEL_XXH3_AVX2
    if (hasAvx2()) {
        detail::updateXxh3WithAvx2(&m_state->xxh, bytes.data(), bytes.size());
        return;
    }
#endif
    XXH3_128bits_update(&m_state->xxh, bytes.data(), bytes.size());
}

Digest128 ContentDigest::digest() const
{
    XXH128_canonical_t canonical;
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
        text += kDigits[value >> 4];
        text += kDigits[value & 0xF];
    }
    return text;
}

} // namespace quarvel::core
