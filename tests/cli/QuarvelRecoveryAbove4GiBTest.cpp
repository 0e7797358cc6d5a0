// A file above 4 GiB with recovery chunks, sliced by quarvel, a chunk lost
// and one damaged past 4 GiB, spliced back byte for byte.
#include "tests/cli/QuarvelProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using quarvel::test::runProgram;
using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

TEST(QuarvelRecoveryAbove4GiB, LostAndDamagedChunksAreRebuiltByteForByte)
{
    TempDir dir;
    const std::int64_t length = 4 * kGiB + 4099;
    // Four chunks of 1 GiB and a short one, two recovery chunks of 1 GiB,
    // a rebuilt chunk and the spliced file.
    const std::uintmax_t free = fs::space(dir.path()).available;
    if (free < static_cast<std::uintmax_t>(12 * kGiB))
        GTEST_SKIP() << "needs 12 GiB free beside " << dir.path() << "; " << (free >> 30)
                     << " GiB are";
    // Sparse, with marks where 32-bit offsets or lengths would wrap.
    const std::string source = dir.file("disk.img");
    {
        std::ofstream file(source, std::ios::binary);
        const std::pair<std::int64_t, const char*> marks[] = {{0, "first"},
                                                              {2 * kGiB - 2, "across 2 GiB"},
                                                              {4 * kGiB - 3, "across 4 GiB"},
                                                              {4 * kGiB + 1000, "above 4 GiB"},
                                                              {length - 4, "last"}};
        for (const auto& [offset, text] : marks) {
            file.seekp(offset);
            file << text;
        }
    }
    ASSERT_EQ(fs::file_size(source), static_cast<std::uintmax_t>(length));
    const std::string work = dir.file("work");
    const auto slice = runQuarvel(
        {"slice", source, "--size", std::to_string(kGiB), "--dir", work, "--recovery", "2"});
    ASSERT_EQ(slice.exitStatus, 0) << slice.err;

    // Chunk 2 holds the mark across 2 GiB's start; chunk 5 starts at 4 GiB.
    fs::remove(work + "/chunk2");
    {
        std::fstream chunk5(work + "/chunk5", std::ios::in | std::ios::out | std::ios::binary);
        chunk5.seekp(1000);
        chunk5 << "ABOVE";
    }
    const auto splice = runQuarvel({"splice", work});
    ASSERT_EQ(splice.exitStatus, 0) << splice.err;
    EXPECT_EQ(splice.err, "quarvel: 2 chunks were rebuilt from the recovery chunks\n");
    EXPECT_EQ(runProgram("cmp", {source, work + "/disk.img"}).exitStatus, 0);
}

} // namespace
