// quarvel slice --recovery, verify, splice and repair over the loss patterns
// that core's splice meets too.
#include "tests/cli/QuarvelProcess.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using quarvel::test::LossPattern;
using quarvel::test::readWholeFile;
using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
namespace fs = std::filesystem;

namespace {

class QuarvelWithLosses : public testing::TestWithParam<LossPattern>
{
};

TEST_P(QuarvelWithLosses, VerifySplicesAndRepairAgreeOnWhatTheRecoveryChunksCanDo)
{
    const LossPattern& loss = GetParam();
    TempDir dir;
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", loss.shape);
    quarvel::test::applyLoss(work, loss);
    const std::string lost = std::to_string(quarvel::test::lostCount(loss));

    const auto verify = runQuarvel({"verify", work});
    const auto splice = runQuarvel({"splice", work});
    if (loss.shortfall == 0) {
        EXPECT_EQ(verify.exitStatus, 3) << verify.out;
        EXPECT_NE(verify.out.find("the set of Film.mkv is repairable: chunk"), std::string::npos)
            << verify.out;
        ASSERT_EQ(splice.exitStatus, 0) << splice.err;
        EXPECT_EQ(splice.err, "quarvel: " + lost + (lost == "1" ? " chunk was" : " chunks were") +
                                  " rebuilt from the recovery chunks\n");
        EXPECT_EQ(readWholeFile(work + "/Film.mkv"), readWholeFile(dir.file("Film.mkv")));
        const auto repair = runQuarvel({"repair", work});
        EXPECT_EQ(repair.exitStatus, 0) << repair.err;
        EXPECT_NE(repair.out.find("the set of Film.mkv is whole"), std::string::npos);
        EXPECT_EQ(runQuarvel({"verify", work}).exitStatus, 0);
        return;
    }
    const std::string more = std::to_string(loss.shortfall) + " more recovery chunk" +
                             (loss.shortfall == 1 ? "" : "s") + " would be needed";
    EXPECT_EQ(verify.exitStatus, 1);
    EXPECT_NE(verify.out.find("the set of Film.mkv is not repairable: " + lost +
                              " chunks are missing or damaged"),
              std::string::npos)
        << verify.out;
    EXPECT_NE(splice.exitStatus, 0);
    EXPECT_NE(splice.err.find(more), std::string::npos) << splice.err;
    EXPECT_FALSE(fs::exists(work + "/Film.mkv"));
    const auto repair = runQuarvel({"repair", work});
    EXPECT_EQ(repair.exitStatus, 1);
    EXPECT_NE(repair.err.find(more + "; nothing was written"), std::string::npos) << repair.err;
}

INSTANTIATE_TEST_SUITE_P(Losses, QuarvelWithLosses,
                         testing::ValuesIn(quarvel::test::lossPatterns()),
                         [](const testing::TestParamInfo<LossPattern>& loss) {
                             return std::string(loss.param.name);
                         });

TEST(QuarvelRecovery, SliceWritesTheRecoveryChunksAskedFor)
{
    const struct
    {
        const char* option;
        int recoveryChunks;
    } cases[] = {{"10%", 2}, {"3", 3}, {"100%", 11}};
    for (const auto& c : cases) {
        TempDir dir;
        quarvel::test::writePatternFile(dir.file("Film.mkv"), 10 * 1000 + 1);
        const auto run = runQuarvel({"slice", dir.file("Film.mkv"), "--size", "1000", "--dir",
                                     dir.file("work"), "--recovery", c.option});
        ASSERT_EQ(run.exitStatus, 0) << c.option << ": " << run.err;
        for (int j = 1; j <= c.recoveryChunks; ++j)
            EXPECT_EQ(fs::file_size(dir.file("work/recovery" + std::to_string(j))), 1000u);
        EXPECT_FALSE(fs::exists(dir.file("work/recovery" + std::to_string(c.recoveryChunks + 1))));
        EXPECT_EQ(runQuarvel({"verify", dir.file("work")}).exitStatus, 0);
    }
}

TEST(QuarvelRecovery, RecoveryRequestsTheCodeCannotMakeAreRefusedBeforeWriting)
{
    const struct
    {
        const char* option;
        int exitStatus;
        const char* err;
    } cases[] = {
        {"ten", 2,
         "quarvel: slice: invalid --recovery 'ten': give a share of the chunks (10%) or "
         "a count (3)\n"},
        {"%", 2,
         "quarvel: slice: invalid --recovery '%': give a share of the chunks (10%) or a "
         "count (3)\n"},
        {"0%", 1,
         "quarvel: --recovery 0%: the share of recovery chunks must be 1 to 100 %, not 0 "
         "%\n"},
        {"101%", 1,
         "quarvel: --recovery 101%: the share of recovery chunks must be 1 to 100 %, "
         "not 101 %\n"},
        {"0", 1,
         "quarvel: --recovery 0: the number of recovery chunks must be at least 1, not "
         "0\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        quarvel::test::writePatternFile(dir.file("Film.mkv"), 5000);
        const auto run = runQuarvel({"slice", dir.file("Film.mkv"), "--size", "1000", "--dir",
                                     dir.file("work"), "--recovery", c.option});
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.option;
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
        EXPECT_FALSE(fs::exists(dir.file("work")));
    }
}

} // namespace
