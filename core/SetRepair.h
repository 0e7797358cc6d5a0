#pragma once

#include "core/ChunkSet.h"
#include "core/Error.h"
#include "core/RecoveryWriter.h"

#include <cstdint>
#include <functional>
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
    bool stopped = false;            // the progress hook asked to stop

    bool repairable() const { return shortfall == 0 && !stopped; }
};

// How far a rebuild from the recovery chunks has come: the chunks are
// checked, then the recovery chunks that the losses call on, then the lost
// chunks are rebuilt.
struct RepairProgress
{
    enum class Stage
    {
        CheckingChunks,   // done: the chunk being read, of total chunks
        CheckingRecovery, // done: the recovery chunk being read, of total
        Rebuilding        // done of total bytes of the codes to run
    };
    Stage stage = Stage::CheckingChunks;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::int64_t lostChunks = 0; // while rebuilding

    std::int64_t percent() const { return total > 0 ? 100 * done / total : 0; }
};

// Hears of progress between reads; false asks the work to stop.
using RepairProgressHook = std::function<bool(const RepairProgress&)>;

// "Checking chunk 3 of 12", "Checking recovery chunk 2 of 3",
// "Rebuilding 2 chunks: 45%".
std::string repairProgressText(const RepairProgress& progress);

// Which recovery chunks are read whole to prove them by their digest.
enum class RecoveryProof
{
    WhereChunksAreLost, // those of the groups that lost chunks, which a rebuild reads
    Every
};

// Weighs the set's recovery chunks against lostChunks: each must be a
// regular file of the slice size, and, where proof asks, of its digest. A
// set without recovery chunks falls short by every lost chunk. When
// progress asks to stop, the assessment is marked stopped.
RepairAssessment assessRepair(const std::string& directory, const NameIndex& names,
                              const Descriptor& descriptor, std::vector<std::int64_t> lostChunks,
                              const RepairProgressHook& progress = nullptr,
                              RecoveryProof proof = RecoveryProof::WhereChunksAreLost);

// How many lost chunks, wherever they fall, the sound recovery chunks of a
// set whose chunks are whole still rebuild: the fewest of any group.
std::int64_t rebuildableLosses(const Descriptor& descriptor, const RepairAssessment& assessment);

// "3 chunks are missing or damaged and the recovery chunks at hand rebuild
// only 1 of them: 2 more recovery chunks would be needed".
std::string shortfallText(const RepairAssessment& assessment);

// "3 chunks were rebuilt from the recovery chunks", which every reader says.
std::string rebuiltChunksText(std::int64_t count);

// Rebuilds every lost chunk of a repairable assessment into a new hidden
// file beside the set, each proven by its digest; gives their paths by
// chunk. On failure, and on a Cancelled error when progress asks to stop,
// every file it made is removed.
Result<std::map<std::int64_t, std::string>>
rebuildLostChunks(const std::string& directory, const NameIndex& names,
                  const Descriptor& descriptor, const RepairAssessment& assessment,
                  const RepairProgressHook& progress = nullptr,
                  std::int64_t memory = kRecoveryMemory);

// Encodes again, from the chunks of a set that lost none, every recovery
// chunk that assessment (proved with RecoveryProof::Every) found unsound,
// into a new hidden file beside the set, each proven by its digest; gives
// their paths by recovery number. On failure every file it made is removed.
Result<std::map<std::int64_t, std::string>>
rewriteRecoveryChunks(const std::string& directory, const NameIndex& names,
                      const Descriptor& descriptor, const RepairAssessment& assessment,
                      const RepairProgressHook& progress = nullptr,
                      std::int64_t memory = kRecoveryMemory);

} // namespace quarvel::core
