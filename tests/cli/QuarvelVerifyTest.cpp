/*
 * Runs the verify command on a small set of three chunks and compares its exit status and its
 * standard output, word for word, with what the case expects. The fixture supplies the set in
 * m_work, the case's change function alters it, and then the process starts. A damaged or missing
 * chunk gives exit status 1, while leftovers of a rebuild and absent digests are told in the
 * output and still give 0. The last test runs the command in a directory that holds no descriptor.
 */
#include "tests/cli/CaseLabel.h"
#include "tests/cli/MovieSetFixture.h"
#include "tests/cli/QuarvelProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
using quarvel::test::writeTextFile;
namespace fs = std::filesystem;

namespace {

struct VerifyCase
{
    const char* label;
    // A plain function pointer, so the lambdas below cannot capture anything; the directory
    // reaches them as the argument.
    void (*change)(const std::string& work);
    int exitStatus;
    const char* out; // "@" stands for the working directory
};

class VerifyTest : public quarvel::test::MovieSetFixture,
                   public testing::WithParamInterface<VerifyCase>
{
};

void swap(const std::string& a, const std::string& b)
{
    // A rename onto an existing file replaces it, so a steps aside first; renaming b to a straight
    // away would lose a's content.
    fs::rename(a, a + ".swap");
    fs::rename(b, a);
    fs::rename(a + ".swap", b);
}

// Movie.avi's set, changed by the case.
TEST_P(VerifyTest, ListsEveryProblemAndSaysWhetherTheSetIsWhole)
{
    const VerifyCase& c = GetParam();
    c.change(m_work);
    const auto run = runQuarvel({"verify", m_work});
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_EQ(run.out, atWork(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, VerifyTest,
    testing::Values(
        VerifyCase{"AsWritten", [](const std::string&) {}, 0,
                   "the set of Movie.avi is whole: 3 chunks, each proven by its digest\n"},
        VerifyCase{"SwappedChunksOfOneLength",
                   [](const std::string& work) { swap(work + "/chunk1", work + "/chunk2"); }, 1,
                   "chunk 1 of 3 is damaged: @/chunk1: its content is not what the set's digest "
                   "says: another file or a damaged copy\n"
                   "chunk 2 of 3 is damaged: @/chunk2: its content is not what the set's digest "
                   "says: another file or a damaged copy\n"
                   "2 problems in the set of Movie.avi\n"},
        VerifyCase{"MissingAndOverlong",
                   [](const std::string& work) {
                       // One chunk is gone and another has grown from 5000 to 200000 bytes: the
                       // check must go on after the first problem and count both.
                       fs::remove(work + "/chunk1");
                       fs::resize_file(work + "/chunk3", 200000);
                   },
                   1,
                   "chunk 1 of 3 could not be found: @/chunk1: No such file or directory\n"
                   "chunk 3 of 3 is damaged: @/chunk3: it holds 200000 bytes where the set "
                   "needs 5000\n"
                   "2 problems in the set of Movie.avi\n"},
        VerifyCase{"DecoyInAnotherCase",
                   [](const std::string& work) {
                       // The name differs from chunk2 in case alone. This needs a file system that
                       // tells case apart, since elsewhere the write would land in chunk2 itself.
                       writeTextFile(work + "/Chunk2", std::string(10000, 'd'));
                   },
                   0, "the set of Movie.avi is whole: 3 chunks, each proven by its digest\n"},
        VerifyCase{"WithoutDigests",
                   [](const std::string& work) { fs::resize_file(work + "/slice.dat", 320); }, 0,
                   "the set of Movie.avi is whole: 3 chunks of the right lengths; the set "
                   "carries no digests, so their content was not checked\n"},
        VerifyCase{"LeftoverOfAKilledRebuild",
                   [](const std::string& work) {
                       writeTextFile(work + "/.Movie.avi.part0", std::string(946, 'p'));
                       writeTextFile(work + "/.chunk2.part4", std::string(10, 'p'));
                       // Shaped like the two leftovers above, but the set has no file called
                       // notes, so the output does not mention it.
                       writeTextFile(work + "/.notes.part1", std::string(10, 'p'));
                   },
                   0,
                   "@/.Movie.avi.part0: left by a rebuild that did not finish (946 bytes); the "
                   "next splice or repair removes it\n"
                   "@/.chunk2.part4: left by a rebuild that did not finish (10 bytes); the "
                   "next splice or repair removes it\n"
                   "the set of Movie.avi is whole: 3 chunks, each proven by its digest\n"},
        VerifyCase{"DamagedMarkerOfTheExtension",
                   [](const std::string& work) {
                       std::string bytes = quarvel::test::readWholeFile(work + "/slice.dat");
                       // Byte 323 lies in record 6, where the extension starts at 320. The file is
                       // still longer than five records, so this has to fail and not pass as a set
                       // without digests, as the cut to 320 bytes does above.
                       bytes[5 * 64 + 3] = 'M';
                       writeTextFile(work + "/slice.dat", bytes);
                   },
                   1, ""}),
    quarvel::test::CaseLabel());

TEST(VerifyWithoutDescriptor, ExitsWithOne)
{
    const TempDir dir;
    const auto run = runQuarvel({"verify", dir.path()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarvel: " + dir.path() + "/slice.dat: no chunk set is described here\n");
}

} // namespace
