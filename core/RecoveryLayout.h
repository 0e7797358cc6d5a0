#pragma once

#include "core/ContentDigest.h"
#include "core/Error.h"

#include <cstdint>
#include <vector>

// How a set's recovery chunks are laid over its chunks. A code has at most
// 255 pieces, so a larger set is cut into G interleaved groups: chunk i
// (from 1) belongs to group (i - 1) mod G, recovery chunk j (from 1) to
// group (j - 1) mod G, and each group is one code of its chunks and its
// share of recovery chunks. A run of lost consecutive chunks spreads over
// the groups; a loss is rebuilt as long as no group loses more than its
// share.
namespace quarvel::core {

// What the user asked for: a share of the chunk count, or a count.
struct RecoveryRequest
{
    enum class Kind
    {
        Percent,
        Count
    };
    Kind kind = Kind::Percent;
    std::int64_t value = 0;
};

inline constexpr std::int64_t kMaxRecoveryPercent = 100;
// recovery1 .. recoveryM are counted like chunks.
inline constexpr std::int64_t kMaxRecoveryChunks = 32766;

struct RecoveryLayout
{
    std::int64_t chunkCount = 0;      // N, the data pieces of all groups
    std::vector<std::int64_t> shares; // recovery chunks of group g, g from 0; G = shares.size()

    std::int64_t groups() const { return static_cast<std::int64_t>(shares.size()); }
    std::int64_t recoveryCount() const; // M
    // The chunks in group g: ceil((N - g) / G).
    std::int64_t chunksInGroup(std::int64_t group) const;
    std::int64_t groupOfChunk(std::int64_t chunk) const { return (chunk - 1) % groups(); }
    // Place of chunk i, or of recovery chunk j, within its group (from 0).
    std::int64_t placeInGroup(std::int64_t number) const { return (number - 1) / groups(); }
};

bool operator==(const RecoveryLayout& a, const RecoveryLayout& b);

// A set's recovery chunks: recovery1 .. recoveryM, each `length` bytes (the
// slice size), with their digests (recovery j at index j - 1).
struct RecoveryChunks
{
    RecoveryLayout layout;
    std::int64_t length = 0;
    std::vector<Digest128> digests;
};

// The layout for chunkCount chunks, with the fewest groups that keep every
// group within 255 pieces. A percentage gives each group ceil(percent% of
// its chunks); a count is spread evenly, earlier groups taking one more.
// Invalid (with the reason in words) for a percentage outside 1 to 100, a
// count below 1, or more than kMaxRecoveryChunks recovery chunks.
Result<RecoveryLayout> layOutRecovery(std::int64_t chunkCount, const RecoveryRequest& request);

// Why a layout read from outside cannot be the one a writer made: groups
// outside 1 to N, a group over 255 pieces, or shares the interleave cannot
// serve (they must fall from group to group by at most one). Empty when
// sound.
std::string unsoundRecoveryLayout(const RecoveryLayout& layout);

} // namespace quarvel::core
