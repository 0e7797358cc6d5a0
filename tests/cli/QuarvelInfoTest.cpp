#include "CaseLabel.h"
#include "QuarvelProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
namespace fs = std::filesystem;

namespace {

struct InfoCase
{
    const char* label;
    void (*change)(const std::string& work);
    const char* complete;
};

class InfoTest : public testing::TestWithParam<InfoCase>
{
};

// Movie.avi of 25,000 bytes sliced at 10,000, then changed by the case.
TEST_P(InfoTest, ShowsTheDescriptorAndWhetherTheSetIsComplete)
{
    const InfoCase& c = GetParam();
    const TempDir dir;
    writePatternFile(dir.file("Movie.avi"), 25000);
    const std::string work = dir.file("work");
    ASSERT_EQ(
        runQuarvel({"slice", dir.file("Movie.avi"), "--size", "10000", "--dir", work}).exitStatus,
        0);
    c.change(work);

    const auto run = runQuarvel({"info", work});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("name:              Movie.avi\n"
                                   "length:            25000\n"
                                   "chunk count:       3\n"
                                   "slice size:        10000\n"
                                   "last chunk length: 5000\n"
                                   "complete:          ") +
                           c.complete + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sets, InfoTest,
    testing::Values(
        InfoCase{"AsWritten", [](const std::string&) {}, "yes"},
        InfoCase{"NamesInAnotherCase",
                 [](const std::string& work) {
                     fs::rename(work + "/chunk2", work + "/CHUNK2");
                     fs::rename(work + "/slice.dat", work + "/Slice.DAT");
                 },
                 "yes"},
        InfoCase{"MissingChunk", [](const std::string& work) { fs::remove(work + "/chunk3"); },
                 "no, chunk3 is missing"},
        InfoCase{"ShortChunk",
                 [](const std::string& work) { fs::resize_file(work + "/chunk1", 9000); },
                 "no, chunk1 holds 9000 bytes instead of 10000"}),
    quarvel::test::CaseLabel());

TEST(InfoWithoutDescriptor, ExitsWithOne)
{
    const TempDir dir;
    const auto run = runQuarvel({"info", dir.path()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarvel: " + dir.path() + "/slice.dat: No such file or directory\n");
}

} // namespace
