#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Chunk sets with recovery chunks and the losses every reader must meet the
// same way (core's splice, the command line, Mendrel): rebuild the file when
// the recovery chunks suffice, else say how many more would be needed.
namespace quarvel::test {

struct RecoveryShape
{
    std::int64_t length;
    std::int64_t sliceSize;
    std::int64_t percent;
};

// 11 chunks (the last short) and 3 recovery chunks, one code.
inline constexpr RecoveryShape kOneCode{10 * 1000 + 500, 1000, 20};
// 300 chunks in two interleaved groups of 150, 15 recovery chunks each.
inline constexpr RecoveryShape kTwoGroups{299 * 100 + 37, 100, 10};

struct LossPattern
{
    const char* name;
    RecoveryShape shape;
    std::vector<std::int64_t> lostChunks;      // deleted
    std::vector<std::int64_t> damagedChunks;   // one byte changed
    std::vector<std::int64_t> lostRecovery;    // deleted
    std::vector<std::int64_t> damagedRecovery; // one byte changed
    std::int64_t shortfall;                    // 0: repairable
};

const std::vector<LossPattern>& lossPatterns();

// Slices a pattern file named name in folder into folder/work with the
// shape's recovery chunks, through core's slice run; gives the working
// directory.
std::string sliceWithRecovery(const std::string& folder, const std::string& name,
                              const RecoveryShape& shape);

// Deletes and damages what pattern says in workDir.
void applyLoss(const std::string& workDir, const LossPattern& pattern);

// How many chunks the pattern loses, missing and damaged together.
std::int64_t lostCount(const LossPattern& pattern);

} // namespace quarvel::test
