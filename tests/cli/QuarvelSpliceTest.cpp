/*
 * Runs quarvel's splice command as a process of its own and checks the exit status, both output
 * streams and the file it rebuilds. The fixture supplies a work folder with a chunk set and the
 * source file to compare the result with. The failure cases first spoil that set through a
 * function carried by the test parameter, then expect one message. The hostile sets come from a
 * shared list, bring their own work folder and are judged by a table of expected messages.
 */
#include "tests/cli/CaseLabel.h"
#include "tests/cli/MovieSetFixture.h"
#include "tests/cli/QuarvelProcess.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using quarvel::test::readWholeFile;
using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
namespace fs = std::filesystem;

namespace {

using SpliceTest = quarvel::test::MovieSetFixture;

TEST_F(SpliceTest, RebuildsTheOriginalAndPrintsItsPath)
{
    const auto run = runQuarvel({"splice", m_work});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, m_work + "/Movie.avi\n");
    EXPECT_EQ(run.err, "");
    // Comparing inside EXPECT_TRUE keeps GoogleTest from printing both whole files when they
    // differ, as EXPECT_EQ would.
    EXPECT_TRUE(readWholeFile(m_work + "/Movie.avi") == readWholeFile(m_source));
}

TEST_F(SpliceTest, WithoutADirectoryWorksInTheCurrentOne)
{
    // The second argument is the folder the program runs in, so the printed path begins with "./"
    // instead of m_work.
    const auto run = runQuarvel({"splice"}, m_work);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "./Movie.avi\n");
    EXPECT_TRUE(readWholeFile(m_work + "/Movie.avi") == readWholeFile(m_source));
}

struct FailureCase
{
    const char* label;
    // A plain function pointer, so the lambdas given below cannot capture anything; the folder to
    // spoil reaches them as the argument.
    void (*spoil)(const std::string& work);
    const char* message; // "@" stands for the working directory
};

class SpliceFailure : public SpliceTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SpliceFailure, ExitsWithOneAndSaysWhy)
{
    const FailureCase& c = GetParam();
    c.spoil(m_work);
    const auto run = runQuarvel({"splice", m_work});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 tests for a prefix. A message that ends in a newline therefore pins
    // the whole first line, while one without it leaves the rest of the line open.
    EXPECT_EQ(run.err.rfind("quarvel: " + atWork(c.message), 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SpliceFailure,
    testing::Values(
        FailureCase{"NoDescriptor",
                    [](const std::string& work) { fs::remove(work + "/slice.dat"); },
                    "no slice.dat in @"},
        FailureCase{"MissingChunk", [](const std::string& work) { fs::remove(work + "/chunk2"); },
                    "chunk 2 of 3 could not be found: @/chunk2: No such file or directory\n"},
        FailureCase{"NameWithAPath",
                    [](const std::string& work) {
                        // Opening for both input and output keeps the file's content, so just its
                        // first six bytes are replaced. Output mode alone would empty it.
                        std::fstream descriptor(work + "/slice.dat",
                                                std::ios::in | std::ios::out | std::ios::binary);
                        // The length is spelled out because the literal holds a zero byte, at
                        // which a C string would end after one character.
                        descriptor.write("\x04\x00../x", 6);
                    },
                    "refusing the descriptor @/slice.dat: "},
        FailureCase{"OverlongChunk",
                    [](const std::string& work) { writePatternFile(work + "/chunk2", 30000); },
                    "chunk 2 of 3 is damaged: @/chunk2: it holds 30000 bytes where the set "
                    "needs 10000\n"},
        // Found by its digest once later chunks are copied: still chunk 2, by its path.
        FailureCase{"ContentOfAnotherFile",
                    [](const std::string& work) { writePatternFile(work + "/chunk2", 10000, 7); },
                    "chunk 2 of 3 is damaged: @/chunk2: its content is not what the set's "
                    "digest says"}),
    quarvel::test::CaseLabel());

TEST(SpliceHostileSets, EachIsMetAsItMustBe)
{
    using quarvel::test::SetReaction;
    for (const quarvel::test::HostileSet& set : quarvel::test::hostileSets()) {
        const quarvel::test::HostileCase hostile(set);
        const auto run = runQuarvel({"splice", hostile.work()});
        const std::string chunk = "quarvel: chunk " + std::to_string(set.chunk) + " of 4 ";
        // A FIFO or a folder in a chunk's place is there, but cannot be read.
        const bool chunkThere = fs::exists(
            fs::symlink_status(fs::path(hostile.work()) / ("chunk" + std::to_string(set.chunk))));
        // symlink_status looks at the entry itself, so even a link that points nowhere counts as
        // there and calls for the "could not be read" message.
        const std::string expected[] = {
            "", "quarvel: refusing the descriptor ",
            chunk + (chunkThere ? "could not be read: " : "could not be found: "),
            chunk + "is damaged: "};
        // The reaction's number is the index into expected, so the order of SetReaction and of the
        // array must agree, and a new reaction needs its own entry.
        const auto reaction = static_cast<std::size_t>(set.reaction);
        EXPECT_EQ(run.exitStatus, set.reaction == SetReaction::Rebuilt ? 0 : 1) << set.label;
        EXPECT_EQ(run.err.substr(0, expected[reaction].size()), expected[reaction])
            << set.label << ": " << run.err;
        EXPECT_EQ(hostile.damage(), "") << set.label;
    }
}

} // namespace
