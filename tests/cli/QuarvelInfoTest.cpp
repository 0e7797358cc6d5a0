/*
 * Runs the info command as a separate process on chunk sets in temporary folders and compares its
 * exit status and output with the expected text. Sets are sliced by the program first, and some
 * are then damaged, renamed or added to before info is asked. A set that is not complete is still
 * a successful answer with status 0, while a folder without a descriptor or an output that cannot
 * be written gives 1.
 */
#include "tests/cli/CaseLabel.h"
#include "tests/cli/MovieSetFixture.h"
#include "tests/cli/QuarvelProcess.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
namespace fs = std::filesystem;

namespace {

struct InfoCase
{
    const char* label;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the set's
    // folder as their argument.
    void (*change)(const std::string& work);
    // The text after "complete:"; an "@" in it becomes the work folder, whose path is known only
    // once the test runs.
    const char* complete;
};

class InfoTest : public quarvel::test::MovieSetFixture, public testing::WithParamInterface<InfoCase>
{
};

// Movie.avi's set, changed by the case.
TEST_P(InfoTest, ShowsTheDescriptorAndWhetherTheSetIsComplete)
{
    const InfoCase& c = GetParam();
    c.change(m_work);
    const auto run = runQuarvel({"info", m_work});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The whole output is compared, so an added or reworded line fails here. The last chunk length
    // is 25000 - 2 * 10000 = 5000.
    EXPECT_EQ(run.out, "name:              Movie.avi\n"
                       "length:            25000\n"
                       "chunk count:       3\n"
                       "slice size:        10000\n"
                       "last chunk length: 5000\n"
                       "complete:          " +
                           atWork(c.complete) +
                           "\n"
                           "digests:           yes, XXH3-128 of the file and of every chunk "
                           "('quarvel verify' checks them)\n"
                           "recovery chunks:   none; a lost chunk cannot be rebuilt\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sets, InfoTest,
    testing::Values(
        InfoCase{"AsWritten", [](const std::string&) {}, "yes"},
        InfoCase{"NamesInAnotherCase",
                 [](const std::string& work) {
                     // Changing only the case of the names must leave the set complete, so info
                     // has to find its files without regard to case.
                     fs::rename(work + "/chunk2", work + "/CHUNK2");
                     fs::rename(work + "/slice.dat", work + "/Slice.DAT");
                 },
                 "yes"},
        InfoCase{"MissingChunk", [](const std::string& work) { fs::remove(work + "/chunk3"); },
                 "no, chunk 3 of 3 could not be found: @/chunk3: No such file or directory"},
        InfoCase{"ShortChunk",
                 [](const std::string& work) { fs::resize_file(work + "/chunk1", 9000); },
                 "no, chunk 1 of 3 is damaged: @/chunk1: it holds 9000 bytes where the set "
                 "needs 10000"}),
    quarvel::test::CaseLabel());

// The recovery block: how many, of what size, how many lie there, what
// they can rebuild.
TEST(InfoOfRecoveryChunks, ShowsTheirCountSizeGroupsAndPresence)
{
    // In the last case 300 * 100 + 37 bytes at 100 make 301 chunks, an odd number, so the two
    // groups hold 150 and 151 chunks and the 31 recovery chunks split into 15 and 16.
    const struct
    {
        quarvel::test::RecoveryShape shape;
        // Numbers of the recovery chunks lost before the run; line counts them out of those
        // present, as in 30 - 2 = 28.
        std::vector<std::int64_t> lostRecovery;
        std::string line;
    } cases[] = {{quarvel::test::kOneCode,
                  {2},
                  "3 of 1000 bytes (2 present by their length; 'quarvel verify' checks "
                  "their content), one code over all 11 chunks: any 3 lost chunks can be "
                  "rebuilt"},
                 {{2500, 1000, 10},
                  {},
                  "1 of 1000 bytes (1 present by their length; 'quarvel verify' checks "
                  "their content), one code over all 3 chunks: any one lost chunk can be "
                  "rebuilt"},
                 {quarvel::test::kTwoGroups,
                  {1, 30},
                  "30 of 100 bytes (28 present by their length; 'quarvel verify' checks "
                  "their content), in 2 interleaved groups of 150 chunks with 15 each: "
                  "every group rebuilds as many lost chunks as it has recovery chunks"},
                 {{300 * 100 + 37, 100, 10},
                  {},
                  "31 of 100 bytes (31 present by their length; 'quarvel verify' checks "
                  "their content), in 2 interleaved groups of 150 to 151 chunks with 15 to "
                  "16 each: every group rebuilds as many lost chunks as it has recovery chunks"}};
    for (const auto& c : cases) {
        const TempDir dir;
        const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", c.shape);
        quarvel::test::applyLoss(work, {"", c.shape, {}, {}, c.lostRecovery, {}, 0});
        const auto run = runQuarvel({"info", work});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // The newlines at both ends make the match cover a whole line. In the first case the line
        // still promises 3 rebuilt chunks with 2 recovery chunks present: it describes the code as
        // it was made, not what is left of it.
        EXPECT_NE(run.out.find("\nrecovery chunks:   " + c.line + "\n"), std::string::npos)
            << run.out;
    }
}

class InfoLeftovers : public quarvel::test::MovieSetFixture
{
};

TEST_F(InfoLeftovers, MentionsWhatAKilledRebuildLeft)
{
    quarvel::test::writeTextFile(m_work + "/.Movie.avi.part3", std::string(946, 'p'));
    const auto run = runQuarvel({"info", m_work});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string line = m_work + "/.Movie.avi.part3: left by a rebuild that did not finish "
                                      "(946 bytes); the next splice or repair removes it\n";
    // Only the end is compared, as the leftover is mentioned after the description. Without the
    // min, an output shorter than line would wrap the unsigned difference round and substr would
    // throw instead of the test failing with the output shown.
    EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), line.size())), line)
        << run.out;
}

TEST(InfoWithoutDescriptor, ExitsWithOne)
{
    const TempDir dir;
    const auto run = runQuarvel({"info", dir.path()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarvel: " + dir.path() + "/slice.dat: No such file or directory\n");
}

TEST(InfoToAFullOutput, FailsAndSaysSo)
{
    const TempDir dir;
    writePatternFile(dir.file("f"), 100);
    ASSERT_EQ(
        runQuarvel({"slice", dir.file("f"), "--size", "40", "--dir", dir.file("w")}).exitStatus, 0);
    // A shell is needed for the redirection; the program and the folder reach it as $0 and $1, so
    // their paths need no quoting in the script. Writes to /dev/full fail with ENOSPC, and the run
    // must report that instead of ending with 0.
    const auto run =
        quarvel::test::runProgram("/bin/sh", {"-c", "\"$0\" info \"$1\" >/dev/full",
                                              quarvel::test::quarvelProgram(), dir.file("w")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "quarvel: write error: No space left on device\n");
}

} // namespace
