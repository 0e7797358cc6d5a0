#include "core/SetRepair.h"
#include "core/ChunkReader.h"
#include "core/ChunkSet.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace quarvel::core;
using quarvel::test::namesIn;
using quarvel::test::TempDir;

namespace {

// 11 chunks of 64 KiB (the last short) and 3 recovery chunks: with the
// least memory the code runs a 16 KiB window at a time, four per chunk.
constexpr quarvel::test::RecoveryShape kFourWindows{10 * 65536 + 500, 65536, 20};

struct Rebuild
{
    std::vector<std::int64_t> percents;
    std::vector<std::string> namesAfter;
    std::optional<Error> error;
};

// Rebuilds chunks 2 and 5 of a fresh set, answering false at stopAt percent.
Rebuild rebuildStoppingAt(std::int64_t stopAt, std::vector<std::string>& namesBefore)
{
    TempDir dir;
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", kFourWindows);
    quarvel::test::applyLoss(work, {"", kFourWindows, {2, 5}, {}, {}, {}, 0});
    namesBefore = namesIn(work);
    const auto names = NameIndex::of(work);
    const auto descriptor = readSetDescriptor(work, names.value());
    const RepairAssessment assessment =
        assessRepair(work, names.value(), descriptor.value(), {2, 5});
    Rebuild rebuild;
    const auto rebuilt = rebuildLostChunks(
        work, names.value(), descriptor.value(), assessment,
        [&](const RepairProgress& progress) {
            EXPECT_EQ(progress.stage, RepairProgress::Stage::Rebuilding);
            EXPECT_EQ(progress.lostChunks, 2);
            rebuild.percents.push_back(progress.percent());
            return progress.percent() != stopAt;
        },
        1);
    if (rebuilt) {
        for (const auto& [chunk, path] : rebuilt.value())
            std::filesystem::rename(path, work + "/" + chunkName(static_cast<int>(chunk)));
    } else {
        rebuild.error = rebuilt.error();
    }
    rebuild.namesAfter = namesIn(work);
    return rebuild;
}

TEST(SetRepairTest, RebuildIsToldWindowByWindowAndStopsWhenAsked)
{
    std::vector<std::string> before;
    const Rebuild whole = rebuildStoppingAt(-1, before);
    EXPECT_EQ(whole.percents, (std::vector<std::int64_t>{0, 25, 50, 75, 100}));
    EXPECT_FALSE(whole.error);
    std::vector<std::string> withLost = before;
    withLost.insert(withLost.end(), {"chunk2", "chunk5"});
    std::sort(withLost.begin(), withLost.end());
    EXPECT_EQ(whole.namesAfter, withLost);

    for (const std::int64_t stopAt : {0, 50, 100}) {
        const Rebuild stopped = rebuildStoppingAt(stopAt, before);
        EXPECT_EQ(stopped.percents.back(), stopAt);
        ASSERT_TRUE(stopped.error) << stopAt;
        EXPECT_EQ(stopped.error->kind, ErrorKind::Cancelled);
        // The hidden files it made are gone.
        EXPECT_EQ(stopped.namesAfter, before) << stopAt;
    }
}

TEST(SetRepairTest, ProgressTextsNameTheStep)
{
    using Stage = RepairProgress::Stage;
    EXPECT_EQ(repairProgressText({Stage::CheckingChunks, 3, 12, 0}), "Checking chunk 3 of 12");
    EXPECT_EQ(repairProgressText({Stage::CheckingRecovery, 1, 2, 0}),
              "Checking recovery chunk 1 of 2");
    EXPECT_EQ(repairProgressText({Stage::Rebuilding, 45, 100, 1}), "Rebuilding 1 chunk: 45%");
}

} // namespace
