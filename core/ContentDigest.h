#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

// The content digest of a chunk set: XXH3 with 128 bits, which a reader
// computes as fast as it reads. It proves that a chunk is the one the writer
// wrote, not that nobody could have forged it.
namespace quarvel::core {

// The digest in xxHash's canonical byte order (big-endian), as stored.
using Digest128 = std::array<std::byte, 16>;

class ContentDigest
{
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(ContentDigest&&) noexcept;
    ContentDigest& operator=(ContentDigest&&) noexcept;
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void update(std::span<const std::byte> bytes);
    // The digest of everything so far; more may follow.
    Digest128 digest() const;
    // Starts again, as if new.
    void reset();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// 32 lower-case hexadecimal digits.
std::string toHex(const Digest128& digest);

} // namespace quarvel::core
