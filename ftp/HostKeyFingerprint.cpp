/*
 * Hashes the raw key blob with SHA-256 and encodes the digest as prefixed text, throwing when
 * libsodium cannot start.
 */
#include "ftp/HostKeyFingerprint.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace quarvel::ftp {

std::string hostKeyFingerprint(const unsigned char* key, std::size_t length)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), key, length);
    constexpr int variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
    // The 32 digest bytes take 43 characters plus the terminating NUL that the append below relies
    // on.
    std::array<char, sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, variant)> text{};
    sodium_bin2base64(text.data(), text.size(), digest.data(), digest.size(), variant);
    return std::string("SHA256:") + text.data();
}

} // namespace quarvel::ftp
