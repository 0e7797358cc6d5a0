#include "core/RoomCheck.h"
#include "core/DescriptorExtension.h"
#include "core/SlicePlan.h"
#include "tests/support/FixedDiskRoom.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quarvel::core;
using quarvel::test::FixedDiskRoom;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;

namespace {

SlicePlan planFor(const TempDir& dir, const std::string& workDir, std::int64_t length,
                  std::int64_t size)
{
    writePatternFile(dir.file("Movie.avi"), length);
    auto made = makeSlicePlan(dir.file("Movie.avi"), workDir, size);
    return std::get<SlicePlan>(made);
}

// 25,000 bytes at 10,000: two full chunks, one of 5,000, and the descriptor.
TEST(RoomCheckTest, CountsEveryFileInWholeBlocks)
{
    TempDir dir;
    const SlicePlan plan = planFor(dir, dir.file("work"), 25000, 10000);
    const std::int64_t descriptor = (descriptorLength(3) + 4095) / 4096 * 4096;
    {
        FixedDiskRoom disk(DiskRoom{1 << 20, 1});
        const auto check = checkRoom(plan, "", true);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->needed, 25000 + descriptorLength(3));
        EXPECT_EQ(check->available, 1 << 20);
    }
    FixedDiskRoom disk(DiskRoom{1 << 20, 4096});
    const auto check = checkRoom(plan, "", true);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->needed, 2 * 12288 + 8192 + descriptor);
    // The working directory does not exist yet: its parent is asked.
    EXPECT_EQ(disk.askedAbout, std::vector<std::string>{dir.path()});
}

// Two recovery chunks of the slice size, and the descriptor's larger tail.
TEST(RoomCheckTest, CountsTheRecoveryChunks)
{
    TempDir dir;
    SlicePlan plan = planFor(dir, dir.file("work"), 25000, 10000);
    plan.recovery = layOutRecovery(plan.chunkCount, {RecoveryRequest::Kind::Count, 2}).value();
    FixedDiskRoom disk(DiskRoom{1 << 20, 4096});
    const auto check = checkRoom(plan, "", true);
    ASSERT_TRUE(check);
    const std::int64_t descriptor = (descriptorLength(3, plan.recovery) + 4095) / 4096 * 4096;
    EXPECT_EQ(check->needed, 2 * 12288 + 8192 + descriptor + 2 * 12288);
}

TEST(RoomCheckTest, CountsTheKitProgramsThatExist)
{
    TempDir dir;
    const SlicePlan plan = planFor(dir, dir.file("work"), 1000, 1000);
    std::filesystem::create_directory(dir.file("program"));
    writePatternFile(dir.file("program/Mendrel"), 3000);
    FixedDiskRoom disk(DiskRoom{1 << 20, 1});
    const std::int64_t set = 1000 + descriptorLength(2);
    EXPECT_EQ(checkRoom(plan, dir.file("program/Mendrel"), true)->needed, set + 3000);
    writePatternFile(dir.file("program/Mendrel.exe"), 700);
    EXPECT_EQ(checkRoom(plan, dir.file("program/Mendrel"), true)->needed, set + 3700);
    EXPECT_EQ(checkRoom(plan, dir.file("program/Mendrel"), true, KitChoice::Windows)->needed,
              set + 700);
    EXPECT_EQ(checkRoom(plan, dir.file("program/Mendrel"), true, KitChoice::Linux)->needed,
              set + 3000);
}

TEST(RoomCheckTest, ThePurgeGivesBackWhatItDeletes)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("work"));
    writePatternFile(dir.file("work/old1"), 5000);
    writePatternFile(dir.file("work/old2"), 100);
    // A link frees only itself, a folder is not purged, and a file that
    // keeps another name frees nothing.
    std::filesystem::create_symlink(dir.file("Movie.avi"), dir.file("work/link"));
    writePatternFile(dir.file("work/linked"), 7000);
    std::filesystem::create_hard_link(dir.file("work/linked"), dir.file("kept elsewhere"));
    std::filesystem::create_directory(dir.file("work/sub"));
    writePatternFile(dir.file("work/sub/inner"), 9000);
    const SlicePlan plan = planFor(dir, dir.file("work"), 20000, 10000);
    FixedDiskRoom disk(DiskRoom{15000, 512});
    const auto check = checkRoom(plan, "", true);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->available, 15000 + 5120 + 512);
    EXPECT_EQ(disk.askedAbout, std::vector<std::string>{dir.file("work")});
    // Files moved to a trash on the same disk give nothing back.
    EXPECT_EQ(checkRoom(plan, "", false)->available, 15000);
}

TEST(RoomCheckTest, EnoughIsTheRoomOrMore)
{
    TempDir dir;
    const SlicePlan plan = planFor(dir, dir.file("work"), 2048, 1024);
    const std::int64_t needed = 2048 + descriptorLength(3);
    for (const std::int64_t free : {needed - 1, needed, needed + 1}) {
        FixedDiskRoom disk(DiskRoom{free, 1});
        EXPECT_EQ(checkRoom(plan, "", true)->enough(), free >= needed) << free;
    }
}

TEST(RoomCheckTest, AFileSystemThatCannotTellGivesNoVerdict)
{
    TempDir dir;
    const SlicePlan plan = planFor(dir, dir.file("work"), 2048, 1024);
    FixedDiskRoom disk(std::nullopt);
    EXPECT_FALSE(checkRoom(plan, "", true));
}

TEST(RoomCheckTest, TheRealFileSystemAnswers)
{
    TempDir dir;
    const SlicePlan plan = planFor(dir, dir.path() + "/a/b/work", 2048, 1024);
    const auto check = checkRoom(plan, "", true);
    ASSERT_TRUE(check);
    EXPECT_GE(check->needed, 2048 + descriptorLength(3));
    EXPECT_GT(check->available, 0);
}

} // namespace
