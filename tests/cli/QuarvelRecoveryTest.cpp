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

// Verify and splice run on the same damaged folder before the pattern's shortfall decides what to
// expect. With no shortfall the test goes on to repair and a second verify; otherwise all three
// commands must fail, and splice and repair must say how many recovery chunks are lacking.
TEST_P(QuarvelWithLosses, VerifySplicesAndRepairAgreeOnWhatTheRecoveryChunksCanDo)
{
    const LossPattern& loss = GetParam();
    TempDir dir;
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", loss.shape);
    quarvel::test::applyLoss(work, loss);
    const std::string lost = std::to_string(quarvel::test::lostCount(loss));

    const auto verify = runQuarvel({"verify", work});
    // Splice writes Film.mkv but leaves the lost chunks lost, so the repair further down still has
    // work to do.
    const auto splice = runQuarvel({"splice", work});
    if (loss.shortfall == 0) {
        // Status 3 stands for a set that is damaged but can be rebuilt; 1, further down, for one
        // that cannot.
        EXPECT_EQ(verify.exitStatus, 3) << verify.out;
        // The search text ends at "chunk" because what follows depends on the pattern.
        EXPECT_NE(verify.out.find("the set of Film.mkv is repairable: chunk"), std::string::npos)
            << verify.out;
        ASSERT_EQ(splice.exitStatus, 0) << splice.err;
        EXPECT_EQ(splice.err, "quarvel: " + lost + (lost == "1" ? " chunk was" : " chunks were") +
                                  " rebuilt from the recovery chunks\n");
        EXPECT_EQ(readWholeFile(work + "/Film.mkv"), readWholeFile(dir.file("Film.mkv")));
        const auto repair = runQuarvel({"repair", work});
        EXPECT_EQ(repair.exitStatus, 0) << repair.err;
        EXPECT_NE(repair.out.find("the set of Film.mkv is whole"), std::string::npos);
        // Status 0 here, after 3 above, shows that repair put the chunks back into the folder.
        EXPECT_EQ(runQuarvel({"verify", work}).exitStatus, 0);
        return;
    }
    // A shortfall of 1 gives "1 more recovery chunk would be needed", 2 gives "2 more recovery
    // chunks would be needed".
    const std::string more = std::to_string(loss.shortfall) + " more recovery chunk" +
                             (loss.shortfall == 1 ? "" : "s") + " would be needed";
    EXPECT_EQ(verify.exitStatus, 1);
    EXPECT_NE(verify.out.find("the set of Film.mkv is not repairable: " + lost +
                              " chunks are missing or damaged"),
              std::string::npos)
        << verify.out;
    EXPECT_NE(splice.exitStatus, 0);
    EXPECT_NE(splice.err.find(more), std::string::npos) << splice.err;
    // A splice that fails must not leave a partial Film.mkv behind.
    EXPECT_FALSE(fs::exists(work + "/Film.mkv"));
    const auto repair = runQuarvel({"repair", work});
    EXPECT_EQ(repair.exitStatus, 1);
    EXPECT_NE(repair.err.find(more + "; nothing was written"), std::string::npos) << repair.err;
}

INSTANTIATE_TEST_SUITE_P(Losses, QuarvelWithLosses,
                         testing::ValuesIn(quarvel::test::lossPatterns()),
                         [](const testing::TestParamInfo<LossPattern>& loss) {
                             // GoogleTest builds the test name from this, so each pattern's name
                             // must be unique and hold only letters, digits and underscores.
                             return std::string(loss.param.name);
                         });

// Chunk 4 missing and chunk 7 damaged: the check and the rebuild show on
// the progress line, step by step.
TEST(QuarvelRecovery, SpliceAndRepairOnATerminalShowTheRebuild)
{
    using quarvel::test::kOneCode;
    for (const std::string command : {"splice", "repair"}) {
        TempDir dir;
        const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", kOneCode);
        quarvel::test::applyLoss(work, {"", kOneCode, {4}, {7}, {}, {}, 0});
        // script gives quarvel a terminal and copies what it shows.
        const auto run = quarvel::test::runProgram(
            "script",
            {"-qec", "'" + quarvel::test::quarvelProgram() + "' " + command + " '" + work + "'",
             "/dev/null"});
        // With -e script exits with quarvel's status, so this check covers quarvel and not just
        // script.
        ASSERT_EQ(run.exitStatus, 0) << command << ": " << run.out << run.err;
        // The progress line is redrawn in place, so each step must come right after a carriage
        // return. The totals 11 and 3 are the chunks and recovery chunks of kOneCode.
        for (const char* step : {"Checking chunk 11 of 11", "Checking recovery chunk 3 of 3",
                                 "Rebuilding 2 chunks: 0%", "Rebuilding 2 chunks: 100%"})
            EXPECT_NE(run.out.find(std::string("\r") + step), std::string::npos)
                << command << ": " << run.out;
    }
}

// The slicer gives every file of a set the source's mode; a chunk rebuilt
// from the recovery chunks takes it too, written back by repair or read by
// the splice, whose file takes chunk 1's mode.
TEST(QuarvelRecovery, RebuiltChunksTakeTheModeOfTheSet)
{
    // This is 0640, which a file created under the common umask 022 would not get by itself.
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    // 2500 bytes at 1000 make three chunks, and three recovery chunks stand beside them. The
    // second case loses all three chunks, so no surviving chunk can supply the mode.
    const std::vector<std::string> cases[] = {{"chunk1"}, {"chunk1", "chunk2", "chunk3"}};
    for (const std::vector<std::string>& lost : cases) {
        TempDir dir;
        quarvel::test::writePatternFile(dir.file("Film.mkv"), 2500);
        fs::permissions(dir.file("Film.mkv"), mode);
        const std::string work = dir.file("work");
        ASSERT_EQ(runQuarvel({"slice", dir.file("Film.mkv"), "--size", "1000", "--dir", work,
                              "--recovery", "3"})
                      .exitStatus,
                  0);
        for (const std::string& chunk : lost)
            fs::remove(work + "/" + chunk);
        // Splice goes first: it leaves the chunks missing, so repair then has to write them back.
        ASSERT_EQ(runQuarvel({"splice", work}).exitStatus, 0) << lost.size();
        // Chunk 1 is lost in both cases, so its mode has to come from elsewhere in the set.
        EXPECT_EQ(fs::status(work + "/Film.mkv").permissions(), mode) << lost.size();
        const auto repair = runQuarvel({"repair", work});
        ASSERT_EQ(repair.exitStatus, 0) << repair.err;
        for (const std::string& chunk : lost)
            EXPECT_EQ(fs::status(work + "/" + chunk).permissions(), mode) << chunk;
    }
}

TEST(QuarvelRecovery, SliceWritesTheRecoveryChunksAskedFor)
{
    // 10001 bytes at 1000 make 11 chunks, the last of 1 byte. A share is rounded up: 10% of 11 is
    // 1.1, which gives 2 recovery chunks, and 100% gives 11. A plain number is taken as the count.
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
        // Recovery chunks have the full slice size even though chunk 11 holds a single byte.
        for (int j = 1; j <= c.recoveryChunks; ++j)
            EXPECT_EQ(fs::file_size(dir.file("work/recovery" + std::to_string(j))), 1000u);
        EXPECT_FALSE(fs::exists(dir.file("work/recovery" + std::to_string(c.recoveryChunks + 1))));
        EXPECT_EQ(runQuarvel({"verify", dir.file("work")}).exitStatus, 0);
    }
}

TEST(QuarvelRecovery, RecoveryRequestsTheCodeCannotMakeAreRefusedBeforeWriting)
{
    // All of these end with status 2, for a request that makes no sense in itself. A
    // floating-point parser accepts "nan", and NaN is neither below 1 nor above 100, so a plain
    // range test would let that case through.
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
        {"nan%", 2,
         "quarvel: slice: invalid --recovery 'nan%': give a share of the chunks (10%) or a "
         "count (3)\n"},
        {"0%", 2,
         "quarvel: slice: invalid --recovery '0%': the share of recovery chunks must be 1 to "
         "100 %, not 0 %\n"},
        {"101%", 2,
         "quarvel: slice: invalid --recovery '101%': the share of recovery chunks must be 1 "
         "to 100 %, not 101 %\n"},
        {"0", 2,
         "quarvel: slice: invalid --recovery '0': the number of recovery chunks must be at "
         "least 1, not 0\n"},
        {"-1", 2,
         "quarvel: slice: invalid --recovery '-1': the number of recovery chunks must be at "
         "least 1, not -1\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        quarvel::test::writePatternFile(dir.file("Film.mkv"), 5000);
        const auto run = runQuarvel({"slice", dir.file("Film.mkv"), "--size", "1000", "--dir",
                                     dir.file("work"), "--recovery", c.option});
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.option;
        // err is compared as a prefix, so quarvel may print more after it.
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
        EXPECT_FALSE(fs::exists(dir.file("work")));
    }
}

} // namespace

namespace {

// With every chunk whole, a recovery chunk that is damaged, cut short or
// missing is named by verify with the protection left, and repair encodes
// it again, byte for byte.
TEST(QuarvelRecovery, ALostRecoveryChunkIsNamedAndEncodedAgain)
{
    const struct
    {
        const char* label;
        // A lambda without captures converts to this plain function pointer, so new cases must not
        // capture.
        void (*lose)(const std::string& path);
        const char* what;
    } cases[] = {
        {"damaged",
         [](const std::string& path) {
             std::string bytes = readWholeFile(path);
             // Flipping one bit keeps the length at 1000, so only the contents give the damage
             // away.
             bytes[500] = static_cast<char>(bytes[500] ^ 1);
             quarvel::test::writeTextFile(path, bytes);
         },
         "is damaged"},
        {"cut short", [](const std::string& path) { fs::resize_file(path, 999); }, "is damaged"},
        {"missing", [](const std::string& path) { fs::remove(path); }, "is missing"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string work =
            quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", quarvel::test::kOneCode);
        const std::string original = readWholeFile(work + "/recovery2");
        c.lose(work + "/recovery2");
        const auto verify = runQuarvel({"verify", work});
        // Status 0, not 3: every chunk is whole, so the file can be had without any rebuild.
        EXPECT_EQ(verify.exitStatus, 0) << c.label;
        // kOneCode has three recovery chunks; with recovery2 gone, two lost chunks can still be
        // rebuilt.
        EXPECT_EQ(verify.out, std::string("the set of Film.mkv is whole: 11 chunks, each proven "
                                          "by its digest; recovery2 ") +
                                  c.what +
                                  ": 2 lost chunks can still be rebuilt ('quarvel repair' "
                                  "encodes it again)\n")
            << c.label;
        const auto repair = runQuarvel({"repair", work});
        EXPECT_EQ(repair.exitStatus, 0) << c.label << ": " << repair.err;
        EXPECT_EQ(repair.out, "recovery2 was encoded again from the chunks\nthe set of Film.mkv "
                              "is whole; nothing to repair\n")
            << c.label;
        EXPECT_EQ(readWholeFile(work + "/recovery2"), original) << c.label;
        // The remark about recovery2 must be gone once it is encoded again.
        EXPECT_EQ(runQuarvel({"verify", work}).out,
                  "the set of Film.mkv is whole: 11 chunks, each proven by its digest\n");
    }
}

// Scratch that killed repairs left, enough of it to take every temporary
// name, is cleared by the next repair or splice instead of stopping it.
TEST(QuarvelRecovery, ScratchOfKilledRepairsIsClearedBeforeWork)
{
    for (const std::string command : {"repair", "splice"}) {
        TempDir dir;
        const std::string work =
            quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", quarvel::test::kOneCode);
        fs::remove(work + "/chunk4");
        // These are the names .chunk4.part0 to .chunk4.part999, the scratch of the one chunk that
        // has to be rebuilt.
        for (int k = 0; k < 1000; ++k)
            quarvel::test::writeTextFile(work + "/.chunk4.part" + std::to_string(k), "p");
        const auto run = runQuarvel({command, work});
        EXPECT_EQ(run.exitStatus, 0) << command << ": " << run.err;
        EXPECT_FALSE(fs::exists(work + "/.chunk4.part0")) << command;
        // Repair puts chunk4 back, so verify ends with 0. Splice only uses the rebuilt bytes for
        // Film.mkv, so chunk4 stays missing and verify ends with 3.
        EXPECT_EQ(runQuarvel({"verify", work}).exitStatus, command == "repair" ? 0 : 3);
    }
}

// A folder in the place of a lost chunk stops the repair after another
// chunk was put in place: the message says both.
TEST(QuarvelRecovery, RepairThatStopsHalfwaySaysWhatWasDone)
{
    TempDir dir;
    const std::string work =
        quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", quarvel::test::kOneCode);
    // Two lost chunks are within what three recovery chunks can rebuild, so the only obstacle is
    // the folder named chunk3. Chunk2 comes first and is in place by then.
    fs::remove(work + "/chunk2");
    fs::remove(work + "/chunk3");
    fs::create_directories(work + "/chunk3/inside");
    const auto repair = runQuarvel({"repair", work});
    EXPECT_EQ(repair.exitStatus, 1);
    EXPECT_EQ(repair.err, "quarvel: " + work +
                              "/chunk3: Is a directory; chunk2 was rebuilt and put in place, "
                              "chunk3 was not\n");
    EXPECT_EQ(fs::file_size(work + "/chunk2"), 1000u);
    // Scratch names start with a dot, as .chunk4.part0 above does, so no such entry may remain
    // after the failure.
    for (const auto& entry : fs::directory_iterator(work))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

} // namespace
