#include "core/ContentDigest.h"

// Header-only: Mendrel stays one static program with nothing to install.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace quarvel::core {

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
