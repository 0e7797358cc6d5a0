#pragma once

#include "core/ChunkSet.h"
#include "core/Error.h"
#include "core/RecoveryWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Rebuilding a set's lost chunks (missing, or damaged by their digest) from
// its recovery chunks: every reader (the splice of the window, of Mendrel
// and of the command line, `quarvel verify` and `quarvel repair`) goes
// through here and through the one portable decoder.
namespace quarvel::core {

struct RepairAssessment
{
    std::vector<std::int64_t> lostChunks; // ascending
    std::int64_t recoveryCount = 0;       // M
    std::int64_t recoveryPresent = 0;     // sound recovery chunks
    // Recovery chunks more that the groups short of their share would need.
    std::int64_t shortfall = 0;
    std::vector<bool> recoverySound; // recovery j at index j - 1

    bool repairable() const { return shortfall == 0; }
};

// Weighs the set's recovery chunks against lostChunks: each must be a
// regular file of the slice size, and, in a group that lost chunks, of its
// digest. A set without recovery chunks falls short by every lost chunk.
RepairAssessment assessRepair(const std::string& directory, const NameIndex& names,
                              const Descriptor& descriptor, std::vector<std::int64_t> lostChunks);

// "3 chunks are missing or damaged and the recovery chunks at hand rebuild
// only 1 of them: 2 more recovery chunks would be needed".
std::string shortfallText(const RepairAssessment& assessment);

// "3 chunks were rebuilt from the recovery chunks", which every reader says.
std::string rebuiltChunksText(std::int64_t count);

// Rebuilds every lost chunk of a repairable assessment into a new hidden
// file beside the set, each proven by its digest; gives their paths by
// chunk. On failure every file it made is removed.
Result<std::map<std::int64_t, std::string>>
rebuildLostChunks(const std::string& directory, const NameIndex& names,
                  const Descriptor& descriptor, const RepairAssessment& assessment,
                  std::int64_t memory = kRecoveryMemory);

} // namespace quarvel::core
