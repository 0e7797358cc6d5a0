#include "CaseLabel.h"
#include "QuarvelProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using quarvel::test::readWholeFile;
using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
namespace fs = std::filesystem;

namespace {

// A chunk set of Movie.avi (25,000 bytes at 10,000) in work, made by quarvel.
class SpliceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir.file("from"));
        writePatternFile(m_source, 25000);
        const auto sliced = runQuarvel({"slice", m_source, "--size", "10000", "--dir", m_work});
        ASSERT_EQ(sliced.exitStatus, 0) << sliced.err;
    }

    const TempDir m_dir;
    const std::string m_source = m_dir.file("from/Movie.avi");
    const std::string m_work = m_dir.file("work");
};

TEST_F(SpliceTest, RebuildsTheOriginalAndPrintsItsPath)
{
    const auto run = runQuarvel({"splice", m_work});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, m_work + "/Movie.avi\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(readWholeFile(m_work + "/Movie.avi") == readWholeFile(m_source));
}

TEST_F(SpliceTest, WithoutADirectoryWorksInTheCurrentOne)
{
    const auto run = runQuarvel({"splice"}, m_work);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "./Movie.avi\n");
    EXPECT_TRUE(readWholeFile(m_work + "/Movie.avi") == readWholeFile(m_source));
}

struct FailureCase
{
    const char* label;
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
    std::string message = c.message;
    if (const auto at = message.find('@'); at != std::string::npos)
        message.replace(at, 1, m_work);
    EXPECT_EQ(run.err.rfind("quarvel: " + message, 0), 0u) << run.err;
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
                        std::fstream descriptor(work + "/slice.dat",
                                                std::ios::in | std::ios::out | std::ios::binary);
                        descriptor.write("\x04\x00../x", 6);
                    },
                    "refusing the descriptor @/slice.dat: "},
        FailureCase{"OverlongChunk",
                    [](const std::string& work) { writePatternFile(work + "/chunk2", 30000); },
                    "chunk 2 of 3 is damaged: @/chunk2: it holds 30000 bytes where the set "
                    "needs 10000\n"}),
    quarvel::test::CaseLabel());

} // namespace
