/*
 * Makes chunk sets with recovery chunks and breaks them in fixed ways, so that different readers
 * can be held to the same outcomes. A test takes a pattern from lossPatterns(), slices a file with
 * sliceWithRecovery() in the pattern's shape, and passes the working directory it returns to
 * applyLoss(). The pattern's shortfall then says what the reader should report. Setup that goes
 * wrong ends the test program or throws.
 */
#include "tests/support/LossPatterns.h"

#include "core/ChunkSet.h"
#include "core/SliceRun.h"
#include "tests/support/ScriptedSliceHost.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace quarvel::test {

namespace {

std::vector<std::int64_t> range(std::int64_t first, std::int64_t last, std::int64_t step = 1)
{
    // last is included, so range(1, 33, 2) gives 17 numbers. step must be positive, or the loop
    // would not end.
    std::vector<std::int64_t> numbers;
    for (std::int64_t i = first; i <= last; i += step)
        numbers.push_back(i);
    return numbers;
}

void flipFirstByte(const std::string& path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char byte = 0;
    file.read(&byte, 1);
    // A file stream needs a reposition between reading and writing; this one also puts the changed
    // byte back over the one just read.
    file.seekp(0);
    // XOR with a nonzero value is sure to change the byte, but a second flip would restore it, so
    // a pattern must not list a chunk twice.
    byte = static_cast<char>(byte ^ 0x5A);
    file.write(&byte, 1);
    if (!file)
        std::abort();
}

} // namespace

const std::vector<LossPattern>& lossPatterns()
{
    // The shortfall is the lost and damaged chunks less the usable recovery chunks, counted per
    // group and not below 0. Three lost chunks with one of three recovery chunks damaged leave 3 -
    // 2 = 1.
    static const std::vector<LossPattern> patterns{
        {"OneChunk", kOneCode, {4}, {}, {}, {}, 0},
        {"AsManyAsRecoveryChunks", kOneCode, {1, 5, 9}, {}, {}, {}, 0},
        {"TheShortLastChunk", kOneCode, {11}, {}, {}, {}, 0},
        {"ARecoveryChunkLostToo", kOneCode, {2, 3}, {}, {1}, {}, 0},
        {"DamagedInsteadOfMissing", kOneCode, {}, {6, 7}, {}, {}, 0},
        {"OneTooMany", kOneCode, {1, 2, 3, 4}, {}, {}, {}, 1},
        {"DamagedRecoveryChunkDoesNotCount", kOneCode, {1, 2, 3}, {}, {}, {2}, 1},
        // 30 consecutive chunks: 15 in each group, each group's share.
        {"BurstAcrossGroups", kTwoGroups, range(101, 130), {}, {}, {}, 0},
        // 17 odd chunks, all of the first group, which has 15.
        {"OneGroupOverItsShare", kTwoGroups, range(1, 33, 2), {}, {}, {}, 2},
    };
    return patterns;
}

std::string sliceWithRecovery(const std::string& folder, const std::string& name,
                              const RecoveryShape& shape)
{
    const std::string source = folder + "/" + name;
    writePatternFile(source, shape.length);
    auto made = core::makeSlicePlan(source, folder + "/work", shape.sliceSize);
    auto plan = std::get<core::SlicePlan>(made);
    // Has to be set before runSlice, which works from the plan, and after makeSlicePlan, which
    // supplies the chunk count.
    plan.recovery =
        core::layOutRecovery(plan.chunkCount, {core::RecoveryRequest::Kind::Percent, shape.percent})
            .value();
    ScriptedSliceHost host;
    if (core::runSlice(plan, host, "") != core::SliceOutcome::Finished)
        std::abort();
    return plan.workDir;
}

void applyLoss(const std::string& workDir, const LossPattern& pattern)
{
    // Removal comes first and its result is ignored, whereas flipFirstByte aborts on a file it
    // cannot read. A chunk therefore belongs in one of the two lists, not both.
    for (const std::int64_t chunk : pattern.lostChunks)
        std::remove((workDir + "/" + core::chunkName(static_cast<int>(chunk))).c_str());
    for (const std::int64_t chunk : pattern.damagedChunks)
        flipFirstByte(workDir + "/" + core::chunkName(static_cast<int>(chunk)));
    for (const std::int64_t number : pattern.lostRecovery)
        std::remove((workDir + "/" + core::recoveryName(static_cast<int>(number))).c_str());
    for (const std::int64_t number : pattern.damagedRecovery)
        flipFirstByte(workDir + "/" + core::recoveryName(static_cast<int>(number)));
}

std::int64_t lostCount(const LossPattern& pattern)
{
    return static_cast<std::int64_t>(pattern.lostChunks.size() + pattern.damagedChunks.size());
}

} // namespace quarvel::test
