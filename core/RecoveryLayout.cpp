/*
 * Decides into how many groups a set's chunks are cut and how many recovery chunks each group
 * gets, and checks layouts that come from elsewhere. layOutRecovery finds the fewest groups whose
 * pieces fit one code and then fills in the shares; the other figures are derived from chunkCount
 * and shares. In the layouts it makes, group 0 has the most chunks and the largest share, so a
 * number of groups that suits group 0 suits the rest.
 */
#include "core/RecoveryLayout.h"

#include "core/ErasureCode.h"

#include <numeric>
#include <string>

namespace quarvel::core {

namespace {

// Holds for a of at least 0 and b above 0: ceilDiv(7, 3) is 9 / 3 = 3.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b)
{
    return (a + b - 1) / b;
}

// Rounding up gives even 1 % of a single chunk one recovery chunk; 10 % of 15 chunks is
// ceilDiv(150, 100) = 2.
std::int64_t percentShare(std::int64_t percent, std::int64_t chunks)
{
    return ceilDiv(percent * chunks, 100);
}

// The largest group whose chunks and share stay within one code.
std::int64_t largestGroup(std::int64_t percent)
{
    // Starts one below the limit to leave room for a recovery chunk. Chunks plus share never grow
    // as k falls, so the first fit is the largest: at 10 %, 232 + 24 is too many and 231 + 24 =
    // 255 fits.
    std::int64_t k = kMaxCodePieces - 1;
    while (k > 1 && k + percentShare(percent, k) > kMaxCodePieces)
        --k;
    return k;
}

} // namespace

std::int64_t RecoveryLayout::recoveryCount() const
{
    // The type of the start value is the type of the sum, so the 64-bit zero keeps the addition in
    // 64 bits.
    return std::accumulate(shares.begin(), shares.end(), std::int64_t{0});
}

std::int64_t RecoveryLayout::chunksInGroup(std::int64_t group) const
{
    // Ten chunks in 3 groups give 12 / 3 = 4, 11 / 3 = 3 and 10 / 3 = 3. There must be at least
    // one group, or this divides by zero.
    return ceilDiv(chunkCount - group, groups());
}

bool operator==(const RecoveryLayout& a, const RecoveryLayout& b)
{
    return a.chunkCount == b.chunkCount && a.shares == b.shares;
}

Result<RecoveryLayout> layOutRecovery(std::int64_t chunkCount, const RecoveryRequest& request)
{
    RecoveryLayout layout;
    layout.chunkCount = chunkCount;
    if (request.kind == RecoveryRequest::Kind::Percent) {
        if (request.value < 1 || request.value > kMaxRecoveryPercent)
            return Error::invalid("", "the share of recovery chunks must be 1 to " +
                                          std::to_string(kMaxRecoveryPercent) + " %, not " +
                                          std::to_string(request.value) + " %");
        const std::int64_t groups = ceilDiv(chunkCount, largestGroup(request.value));
        // The shares are sized before the loop because chunksInGroup takes the number of groups
        // from their size. For 500 chunks at 10 % there are 3 groups of 167, 167 and 166 chunks
        // with 17 recovery chunks each, 51 in all.
        layout.shares.resize(static_cast<std::size_t>(groups));
        for (std::int64_t g = 0; g < groups; ++g)
            layout.shares[static_cast<std::size_t>(g)] =
                percentShare(request.value, layout.chunksInGroup(g));
    } else {
        if (request.value < 1)
            return Error::invalid("", "the number of recovery chunks must be at least 1, not " +
                                          std::to_string(request.value));
        const std::int64_t count = request.value;
        std::int64_t groups = 1;
        // Tries group 0, the fullest, with ever more groups: 300 chunks and 10 recovery chunks do
        // not fit one group (310 pieces) but fit two (150 + 5). It stops at one chunk per group,
        // since a group needs a chunk.
        while (groups < chunkCount &&
               ceilDiv(chunkCount, groups) + ceilDiv(count, groups) > kMaxCodePieces)
            ++groups;
        if (ceilDiv(chunkCount, groups) + ceilDiv(count, groups) > kMaxCodePieces)
            return Error::invalid("", std::to_string(count) + " recovery chunks for " +
                                          std::to_string(chunkCount) +
                                          " chunks are more than the code can make; at most " +
                                          std::to_string((kMaxCodePieces - 1) * chunkCount));
        layout.shares.resize(static_cast<std::size_t>(groups));
        // The remainder goes to the first groups, one each: 10 over 3 groups gives 4, 3, 3.
        for (std::int64_t g = 0; g < groups; ++g)
            layout.shares[static_cast<std::size_t>(g)] = count / groups + (g < count % groups);
    }
    // Checked last because rounding up in each group makes a percentage's total known only once
    // the shares are filled.
    if (layout.recoveryCount() > kMaxRecoveryChunks)
        return Error::invalid("", std::to_string(layout.recoveryCount()) +
                                      " recovery chunks would be needed; a set holds at most " +
                                      std::to_string(kMaxRecoveryChunks));
    return layout;
}

std::string unsoundRecoveryLayout(const RecoveryLayout& layout)
{
    // The range of groups is checked first, since chunksInGroup divides by it.
    const std::int64_t groups = layout.groups();
    if (groups < 1 || groups > layout.chunkCount)
        return "it names " + std::to_string(groups) + " groups for " +
               std::to_string(layout.chunkCount) + " chunks";
    for (std::int64_t g = 0; g < groups; ++g) {
        const std::int64_t share = layout.shares[static_cast<std::size_t>(g)];
        if (share < 0 || layout.chunksInGroup(g) + share > kMaxCodePieces)
            return "group " + std::to_string(g + 1) + " has more than " +
                   std::to_string(kMaxCodePieces) + " pieces";
        // After a share of 3 only 3 or 2 may follow.
        if (g > 0) {
            const std::int64_t before = layout.shares[static_cast<std::size_t>(g - 1)];
            if (share > before || before - share > 1)
                return "the shares of groups " + std::to_string(g) + " and " +
                       std::to_string(g + 1) + " do not interleave";
        }
    }
    if (layout.recoveryCount() > kMaxRecoveryChunks)
        return "it counts more than " + std::to_string(kMaxRecoveryChunks) + " recovery chunks";
    return {};
}

} // namespace quarvel::core
