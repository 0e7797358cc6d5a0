/*
 * Exercises runSplice end to end on real files in a temporary folder. Sets are mostly made by
 * runSlice and then altered on disk, while odd descriptors are written by hand. A scripted host
 * answers the questions the run asks and records what it is told as text events and errors. The
 * tests compare that record, the outcome and the folder's contents with what is expected. A
 * rebuild shows its result under the final name only when it succeeds; a refused, failed or
 * cancelled run must leave the folder as it found it. The later tests add recovery chunks, from
 * which lost chunks are rebuilt before the copy starts again.
 */
#include "core/SpliceRun.h"
#include "core/ChunkSet.h"
#include "core/SliceRun.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/ScriptedSliceHost.h"
#include "tests/support/ScriptedSpliceHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

using namespace quarvel::core;
using quarvel::test::contentsOf;
using quarvel::test::namesIn;
using quarvel::test::readWholeFile;
using quarvel::test::ScriptedSliceHost;
using quarvel::test::ScriptedSpliceHost;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
using quarvel::test::writeTextFile;
namespace fs = std::filesystem;

namespace {

// Slices dir/name into dir/work and returns the working directory.
std::string sliceInto(const TempDir& dir, const std::string& name, std::int64_t length,
                      std::int64_t size)
{
    // The source stays in dir, outside work, so a test can later compare the rebuild in work with
    // it byte for byte.
    writePatternFile(dir.file(name), length);
    auto made = makeSlicePlan(dir.file(name), dir.file("work"), size);
    // EXPECT is used because ASSERT needs a function that returns void. If no plan was made, the
    // std::get below throws and ends the test there.
    EXPECT_TRUE(std::holds_alternative<SlicePlan>(made));
    ScriptedSliceHost host;
    EXPECT_EQ(runSlice(std::get<SlicePlan>(made), host, ""), SliceOutcome::Finished);
    return dir.file("work");
}

// More than nine chunks are needed to tell numeric order from name order: sorted as text, chunk10
// would come before chunk2.
TEST(SpliceRunTest, RebuildsSlicedFilesByteForByteInNumericOrder)
{
    const struct
    {
        // The first length is an exact multiple of the size, the second leaves a remainder of 345
        // bytes, and the third is the smallest file that has any content.
        std::int64_t length, size;
        bool upperCaseNames;
    } cases[] = {{12 * 1000, 1000, false}, {12 * 1000 + 345, 1000, true}, {1, 1, false}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string work = sliceInto(dir, "Report.pdf", c.length, c.size);
        if (c.upperCaseNames) {
            // Every file in work is renamed, slice.dat included, so both the descriptor and the
            // chunks must be found whatever the case of their names.
            for (const std::string& name : namesIn(work)) {
                std::string upper = name;
                std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
                fs::rename(work + "/" + name, work + "/" + upper);
            }
        }
        ScriptedSpliceHost host;
        const SpliceResult result = runSplice(work, host);
        ASSERT_EQ(result.outcome, SpliceOutcome::Verified);
        EXPECT_EQ(result.outputPath, work + "/Report.pdf");
        EXPECT_EQ(readWholeFile(result.outputPath), readWholeFile(dir.file("Report.pdf")));

        // An exact multiple still gets one more chunk, an empty one: 12000 / 1000 + 1 = 13, the
        // same count as for 12345 bytes. A file of 1 byte in chunks of 1 gives 2.
        const std::int64_t n = c.length / c.size + 1;
        std::vector<std::string> expected{"splice Report.pdf?",
                                          "rebuild 0 of " + std::to_string(n)};
        for (std::int64_t i = 1; i <= n; ++i) {
            expected.push_back("started " + std::to_string(i) + " of " + std::to_string(n));
            // The total is capped at the file's length. With 12000 bytes, chunk 12 brings it to
            // 12000 and the empty chunk 13 reports 12000 again; with 12345 bytes the last step
            // goes from 12000 to 12345.
            expected.push_back("copied " + std::to_string(std::min(i * c.size, c.length)));
        }
        expected.push_back("Report.pdf verified");
        EXPECT_EQ(host.events, expected);
    }
}

// Reads count bytes at offset.
std::string bytesAt(const std::string& path, std::int64_t offset, std::size_t count)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(offset);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    // A read past the end comes back shorter instead of padded with zero bytes, so a truncated
    // file fails the comparison.
    return bytes.substr(0, static_cast<std::size_t>(file.gcount()));
}

TEST(SpliceRunTest, FileAbove4GiBRoundTripsAndIsProvenByItsDigest)
{
    TempDir dir;
    const std::int64_t gib = std::int64_t{1} << 30;
    const std::int64_t length = 4 * gib + 4099;
    // The chunks and the rebuild are written out in full: twice the length.
    const std::uintmax_t free = fs::space(dir.path()).available;
    // Twice the length plus 1 GiB to spare comes to 9 GiB and 8198 bytes. The test is skipped
    // before it has written anything, so a small disk does not count as a failure.
    if (free < static_cast<std::uintmax_t>(2 * length + gib))
        GTEST_SKIP() << "needs 9 GiB free beside " << dir.path() << "; " << (free >> 30)
                     << " GiB are";
    // Sparse, with marks where 32-bit offsets or lengths would wrap.
    const std::pair<std::int64_t, std::string> marks[] = {{0, "first"},
                                                          {2 * gib - 2, "across 2 GiB"},
                                                          {4 * gib - 3, "across 4 GiB"},
                                                          {length - 4, "last"}};
    {
        // Seeking past the end leaves a hole that reads as zeros. The last mark is four bytes at
        // length - 4, so it also gives the file its exact size. The enclosing braces close the
        // stream, which flushes it before the size is checked.
        std::ofstream source(dir.file("disk.img"), std::ios::binary);
        // "across 2 GiB" has 12 bytes and starts 2 below the boundary, so 10 lie above it; "across
        // 4 GiB" has 3 below and 9 above. As chunks are 1 GiB long, both marks are also split
        // between two chunks.
        for (const auto& [offset, text] : marks) {
            source.seekp(offset);
            source << text;
        }
    }
    ASSERT_EQ(fs::file_size(dir.file("disk.img")), static_cast<std::uintmax_t>(length));
    auto made = makeSlicePlan(dir.file("disk.img"), dir.file("work"), gib);
    ASSERT_TRUE(std::holds_alternative<SlicePlan>(made));
    // Four full chunks of 1 GiB and a fifth with the remaining 4099 bytes.
    EXPECT_EQ(std::get<SlicePlan>(made).chunkCount, 5);
    ScriptedSliceHost slicer;
    ASSERT_EQ(runSlice(std::get<SlicePlan>(made), slicer, ""), SliceOutcome::Finished);
    fs::rename(dir.file("disk.img"), dir.file("original.img"));

    ScriptedSpliceHost host;
    const SpliceResult result = runSplice(dir.file("work"), host);
    ASSERT_EQ(result.outcome, SpliceOutcome::Verified);
    EXPECT_EQ(host.events.back(), "disk.img verified");
    // The running total must not wrap either: it ends at 4294971395, which does not fit in 32
    // bits.
    EXPECT_EQ(host.events[host.events.size() - 2], "copied " + std::to_string(length));
    EXPECT_EQ(fs::file_size(result.outputPath), static_cast<std::uintmax_t>(length));
    for (const auto& [offset, text] : marks)
        EXPECT_EQ(bytesAt(result.outputPath, offset, text.size()), text) << offset;
}

TEST(SpliceRunTest, NoDescriptorIsReportedAndNothingWritten)
{
    TempDir dir;
    // A chunk alone does not make a set. Without slice.dat the run ends before it asks the host
    // for confirmation, so the only event is the report itself.
    writeTextFile(dir.file("chunk1"), "abc");
    ScriptedSpliceHost host;
    const SpliceResult result = runSplice(dir.path(), host);
    EXPECT_EQ(result.outcome, SpliceOutcome::NoDescriptor);
    EXPECT_EQ(result.outputPath, "");
    EXPECT_EQ(host.events, std::vector<std::string>{"no descriptor"});
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"chunk1"});
}

// The values for a handwritten descriptor. With the defaults a test need only give the field it
// wants to be wrong; they match a single chunk1 that holds "abc".
struct Record
{
    std::string name;
    std::int32_t length = 3;
    std::int32_t chunkCount = 1;
};

void writeDescriptor(const std::string& dir, const Record& record)
{
    // Fields are written by number, and name, length and chunk count are 1, 2 and 3. ASSERT works
    // here because the function returns void, but a failure leaves only this function and the
    // calling test runs on.
    auto file = RecordFile::openForUpdate(dir + "/slice.dat");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file.value().writeString(1, record.name));
    ASSERT_TRUE(file.value().writeInt32(2, record.length));
    ASSERT_TRUE(file.value().writeInt32(3, record.chunkCount));
    ASSERT_TRUE(file.value().writeInt32(4, 3));
    ASSERT_TRUE(file.value().writeInt32(5, 0));
}

TEST(SpliceRunTest, HostileDescriptorsAreRefusedWithNothingWritten)
{
    // The names try to leave the folder, name a drive or are empty, or match the set's own files
    // in another case. The numbers give a negative or very large chunk count and a negative
    // length.
    const Record hostile[] = {{"../x"},   {"/etc/x"},   {"a\\b"},        {""},
                              {"c:x"},    {"x", 3, -1}, {"x", 3, 40000}, {"x", -1, 1},
                              {"Chunk1"}, {"SLICE.DAT"}};
    for (const Record& record : hostile) {
        TempDir dir;
        // The set lies one level down so that "../x" would land in dir, where the check of dir's
        // names would show it.
        fs::create_directory(dir.file("inner"));
        const std::string work = dir.file("inner");
        writeDescriptor(work, record);
        writeTextFile(work + "/chunk1", "abc");
        const std::string descriptorBefore = readWholeFile(work + "/slice.dat");
        ScriptedSpliceHost host;
        EXPECT_EQ(runSplice(work, host).outcome, SpliceOutcome::DescriptorRefused) << record.name;
        // "refused" as the only event means that the host was never asked to confirm a splice with
        // such a name.
        EXPECT_EQ(host.events, std::vector<std::string>{"refused"}) << record.name;
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0].kind, ErrorKind::Invalid);
        EXPECT_EQ(namesIn(work), (std::vector<std::string>{"chunk1", "slice.dat"}));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"inner"});
        EXPECT_EQ(readWholeFile(work + "/slice.dat"), descriptorBefore);
        EXPECT_EQ(readWholeFile(work + "/chunk1"), "abc");
    }
}

TEST(SpliceRunTest, DeclinedSpliceWritesNothing)
{
    TempDir dir;
    const std::string work = sliceInto(dir, "f", 2500, 1000);
    ScriptedSpliceHost host;
    // The question is the only event, so nothing is started or copied until the host has agreed.
    host.confirmAnswer = false;
    const SpliceResult result = runSplice(work, host);
    EXPECT_EQ(result.outcome, SpliceOutcome::Declined);
    EXPECT_EQ(host.events, std::vector<std::string>{"splice f?"});
    EXPECT_FALSE(fs::exists(result.outputPath));
}

TEST(SpliceRunTest, ExistingOutputIsReplacedOnlyByAProvenRebuild)
{
    TempDir dir;
    const std::string work = sliceInto(dir, "f", 2500, 1000);
    // The old file is longer than the 2500 bytes of the rebuild. Writing over it in place without
    // cutting it would leave 500 old bytes at the end, and the comparison would fail.
    writeTextFile(work + "/f", std::string(3000, 'o'));
    // Taken once f exists, so the list also holds for the second run, in which f must survive and
    // no temporary file may remain.
    const std::vector<std::string> before = namesIn(work);
    ScriptedSpliceHost host;
    EXPECT_EQ(runSplice(work, host).outcome, SpliceOutcome::Verified);
    EXPECT_EQ(readWholeFile(work + "/f"), readWholeFile(dir.file("f")));

    // An overlong chunk is refused before a byte is copied; the file of the
    // output's name stays as it was and nothing else is left behind.
    writeTextFile(work + "/f", "earlier");
    // Chunk 2 should hold 1000 bytes. The name and the number of chunks stay right, so only its
    // length gives it away.
    writeTextFile(work + "/chunk2", std::string(200000, 'c'));
    ScriptedSpliceHost again;
    EXPECT_EQ(runSplice(work, again).outcome, SpliceOutcome::ChunkDamaged);
    EXPECT_EQ(again.events.back(), "damaged 2 of 3");
    EXPECT_EQ(again.errors[0].path, work + "/chunk2");
    EXPECT_EQ(readWholeFile(work + "/f"), "earlier");
    EXPECT_EQ(namesIn(work), before);
}

TEST(SpliceRunTest, RebuildNeverWritesThroughALinkOrIntoAnotherFile)
{
    TempDir dir;
    const std::string work = sliceInto(dir, "out.bin", 2500, 1000);
    writeTextFile(dir.file("victim.txt"), "keep me");
    // The link has the output's name and points outside work. Opening it for writing would change
    // victim.txt, so the rebuild must take the link's place instead of following it.
    fs::create_symlink(dir.file("victim.txt"), work + "/out.bin");
    ScriptedSpliceHost host;
    EXPECT_EQ(runSplice(work, host).outcome, SpliceOutcome::Verified);
    EXPECT_EQ(readWholeFile(dir.file("victim.txt")), "keep me");
    EXPECT_FALSE(fs::is_symlink(work + "/out.bin"));
    EXPECT_EQ(readWholeFile(work + "/out.bin"), readWholeFile(dir.file("out.bin")));
}

TEST(SpliceRunTest, ChunksThatAreNoRegularFilesOrDecoysAreNotRead)
{
    TempDir dir;
    const std::string work = sliceInto(dir, "f", 2500, 1000);
    // A decoy in another case never replaces the writer's own chunk.
    writeTextFile(work + "/Chunk1", std::string(1000, 'd'));
    // The decoy is 1000 bytes long like the real chunk1, so its length does not betray it. The
    // exact name must win, although other cases are accepted when they are all there is. This
    // needs a file system that tells case apart.
    ScriptedSpliceHost decoy;
    EXPECT_EQ(runSplice(work, decoy).outcome, SpliceOutcome::Verified);
    EXPECT_EQ(readWholeFile(work + "/f"), readWholeFile(dir.file("f")));

    // A FIFO would block a reader for ever; a folder is no chunk either.
    for (const bool fifo : {true, false}) {
        // remove_all takes away whatever the name stands for: the real chunk in the first round,
        // the FIFO in the second. Both replacements must be reported as missing, not as damaged.
        fs::remove_all(work + "/chunk2");
        if (fifo)
            ASSERT_EQ(::mkfifo((work + "/chunk2").c_str(), 0600), 0);
        else
            fs::create_directory(work + "/chunk2");
        ScriptedSpliceHost host;
        EXPECT_EQ(runSplice(work, host).outcome, SpliceOutcome::ChunkMissing);
        EXPECT_EQ(host.events.back(), "missing 2 of 3");
        EXPECT_EQ(host.errors[0].path, work + "/chunk2");
    }
}

TEST(SpliceRunTest, UnfinishedSliceIsSaidAsSuch)
{
    TempDir dir;
    // A length of 2500 with a chunk count of 0 marks a slice that never finished. A count of 0 is
    // accepted only with a length of 0, as the test of the empty set shows.
    writeDescriptor(dir.path(), {"movie.avi", 2500, 0});
    ScriptedSpliceHost host;
    EXPECT_EQ(runSplice(dir.path(), host).outcome, SpliceOutcome::DescriptorRefused);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].reason, "the slice of movie.avi did not finish");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"slice.dat"});
}

TEST(SpliceRunTest, MissingChunkIsNamedAndStopsTheRun)
{
    // One chunk from the middle and the very last one. 1205 bytes in chunks of 100 make 13, the
    // last with 5 bytes, so losing chunk 13 must be noticed although nearly all the data is there.
    for (const int missing : {2, 13}) {
        TempDir dir;
        const std::string work = sliceInto(dir, "f", 12 * 100 + 5, 100);
        fs::remove(work + "/chunk" + std::to_string(missing));
        ScriptedSpliceHost host;
        const SpliceResult result = runSplice(work, host);
        EXPECT_EQ(result.outcome, SpliceOutcome::ChunkMissing);
        EXPECT_EQ(host.events.back(), "missing " + std::to_string(missing) + " of 13");
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0].kind, ErrorKind::NotFound);
        EXPECT_EQ(host.errors[0].path, work + "/chunk" + std::to_string(missing));
        EXPECT_FALSE(fs::exists(result.outputPath));
        // A partial output left in the folder would raise the count to 14.
        EXPECT_EQ(namesIn(work).size(), 13u); // twelve chunks and slice.dat
    }
}

TEST(SpliceRunTest, CancelBeforeOrAfterAChunkLeavesNothingBehind)
{
    const struct
    {
        bool beforeCopy;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string work = sliceInto(dir, "f", 4500, 1000);
        ScriptedSpliceHost host;
        // Returning false from either hook cancels the run. Each is asked after its event has been
        // recorded, so stopping at chunk 2 ends with "started 2 of 5" before the copy, or with
        // "copied 2000" after it.
        const auto stopAtTwo = [](std::int64_t chunk) { return chunk != 2; };
        (c.beforeCopy ? host.beforeCopy : host.afterChunk) = stopAtTwo;
        const SpliceResult result = runSplice(work, host);
        EXPECT_EQ(result.outcome, SpliceOutcome::Cancelled);
        EXPECT_FALSE(fs::exists(result.outputPath));
        EXPECT_EQ(namesIn(work).size(), 6u); // five chunks and slice.dat
        EXPECT_EQ(host.events.back(), c.beforeCopy ? "started 2 of 5" : "copied 2000");
    }
}

TEST(SpliceRunTest, EmptySetCreatesAnEmptyOutput)
{
    TempDir dir;
    // Length and chunk count are both 0 and there is no chunk file at all, yet the run must still
    // create the file and end as verified.
    writeDescriptor(dir.path(), {"out", 0, 0});
    ScriptedSpliceHost host;
    EXPECT_EQ(runSplice(dir.path(), host).outcome, SpliceOutcome::Verified);
    EXPECT_EQ(readWholeFile(dir.file("out")), "");
}

TEST(SpliceRunTest, OutputThatCannotBeOpenedIsAWriteFailure)
{
    TempDir dir;
    const std::string work = sliceInto(dir, "f", 2500, 1000);
    // A folder has the output's name, so no file can be put there. The chunks are intact, and the
    // error must name the output's path, not a chunk.
    fs::create_directory(work + "/f");
    ScriptedSpliceHost host;
    EXPECT_EQ(runSplice(work, host).outcome, SpliceOutcome::WriteFailed);
    EXPECT_EQ(host.events.back(), "write failed");
    EXPECT_EQ(host.errors[0].path, work + "/f");
}

TEST(SpliceRunTest, HostileSetsAreMetAsTheyMustBe)
{
    using quarvel::test::SetReaction;
    for (const quarvel::test::HostileSet& set : quarvel::test::hostileSets()) {
        // Each set gets its own case on disk, so what one run does cannot affect the next.
        const quarvel::test::HostileCase hostile(set);
        ScriptedSpliceHost host;
        const SpliceOutcome outcome = runSplice(hostile.work(), host).outcome;
        // The number is used only by the two reactions that name a chunk; for the others it is
        // built but not looked at.
        const std::string chunk = std::to_string(set.chunk) + " of 4";
        switch (set.reaction) {
        case SetReaction::Rebuilt:
            EXPECT_EQ(outcome, SpliceOutcome::Verified) << set.label;
            break;
        case SetReaction::Refused:
            EXPECT_EQ(outcome, SpliceOutcome::DescriptorRefused) << set.label;
            break;
        case SetReaction::ChunkMissing:
            EXPECT_EQ(outcome, SpliceOutcome::ChunkMissing) << set.label;
            EXPECT_EQ(host.events.back(), "missing " + chunk) << set.label;
            break;
        case SetReaction::ChunkDamaged:
            EXPECT_EQ(outcome, SpliceOutcome::ChunkDamaged) << set.label;
            EXPECT_EQ(host.events.back(), "damaged " + chunk) << set.label;
            break;
        }
        // Checked whatever the reaction was, a successful rebuild included. The text is empty when
        // nothing was harmed; otherwise the failed comparison prints what was.
        EXPECT_EQ(hostile.damage(), "") << set.label;
    }
}

TEST(SpliceRunTest, RebuildTakesTheModeOfChunkOne)
{
    TempDir dir;
    writePatternFile(dir.file("f"), 2500);
    // sliceInto cannot be used here: the mode has to be set on the source before it is sliced, so
    // that chunk 1 can carry it.
    fs::permissions(dir.file("f"), fs::perms::owner_read | fs::perms::owner_write);
    auto made = makeSlicePlan(dir.file("f"), dir.file("work"), 1000);
    ASSERT_TRUE(std::holds_alternative<SlicePlan>(made));
    ScriptedSliceHost slicer;
    ASSERT_EQ(runSlice(std::get<SlicePlan>(made), slicer, ""), SliceOutcome::Finished);
    const std::string work = dir.file("work");
    ScriptedSpliceHost host;
    // While it is rebuilt, others can read the file no more than chunk 1.
    fs::perms whileRebuilt = fs::perms::unknown;
    // The rebuild grows in a hidden file whose name starts with ".f.part", and it is looked at
    // after the first chunk. If no such file is found, the mode stays unknown and the check below
    // fails, so the test cannot pass without having seen it.
    host.afterChunk = [&](std::int64_t chunk) {
        for (const auto& entry : fs::directory_iterator(work))
            if (chunk == 1 && entry.path().filename().string().starts_with(".f.part"))
                whileRebuilt = entry.status().permissions();
        return true;
    };
    ASSERT_EQ(runSplice(work, host).outcome, SpliceOutcome::Verified);
    EXPECT_EQ(whileRebuilt, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(work + "/f").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    const auto groupReadable =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    // The f of the first run is still there with its narrower mode. The second result must be
    // readable by the group, which shows that the mode comes from chunk 1 and not from the file
    // being replaced.
    fs::permissions(work + "/chunk1", groupReadable);
    ScriptedSpliceHost again;
    ASSERT_EQ(runSplice(work, again).outcome, SpliceOutcome::Verified);
    EXPECT_EQ(fs::status(work + "/f").permissions(), groupReadable);
}

TEST(SpliceRunTest, ReadOnlyFileOfTheOutputsNameIsNotReplaced)
{
    TempDir dir;
    const std::string work = sliceInto(dir, "src.bin", 2500, 1000);
    writeTextFile(work + "/src.bin", "keep me");
    // On POSIX systems a rename needs write permission on the folder, not on the file it replaces.
    // A read-only file is therefore kept only if the run checks for it, and the reason must say
    // so.
    fs::permissions(work + "/src.bin",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::vector<std::string> before = namesIn(work);
    ScriptedSpliceHost host;
    EXPECT_EQ(runSplice(work, host).outcome, SpliceOutcome::WriteFailed);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].path, work + "/src.bin");
    EXPECT_NE(host.errors[0].reason.find("read-only"), std::string::npos);
    EXPECT_EQ(readWholeFile(work + "/src.bin"), "keep me");
    EXPECT_EQ(namesIn(work), before);
}

} // namespace

namespace {

using quarvel::test::LossPattern;

// Runs the same test once for each loss pattern; the fixture itself holds no state.
class SpliceWithLosses : public testing::TestWithParam<LossPattern>
{
};

// The file comes back byte for byte when the recovery chunks suffice, and
// the set is left as it was (the rebuilt chunks were the run's own hidden
// files); otherwise the first lost chunk's report says how many more would
// be needed, and nothing is written.
TEST_P(SpliceWithLosses, RebuildsFromRecoveryChunksOrSaysWhatIsMissing)
{
    const LossPattern& loss = GetParam();
    TempDir dir;
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", loss.shape);
    quarvel::test::applyLoss(work, loss);
    // Taken after the loss, so it describes the damaged set. Lost chunks must not reappear in the
    // folder, even when the run rebuilt them for its own use.
    const std::vector<std::string> before = namesIn(work);
    ScriptedSpliceHost host;
    const SpliceResult result = runSplice(work, host);
    if (loss.shortfall == 0) {
        ASSERT_EQ(result.outcome, SpliceOutcome::Verified);
        EXPECT_EQ(readWholeFile(work + "/Film.mkv"), readWholeFile(dir.file("Film.mkv")));
        EXPECT_NE(std::find(host.events.begin(), host.events.end(),
                            "rebuilt " + std::to_string(quarvel::test::lostCount(loss))),
                  host.events.end());
        // The output is the one permitted addition. With it taken out, the names must equal those
        // from before the run.
        std::vector<std::string> after = namesIn(work);
        after.erase(std::find(after.begin(), after.end(), "Film.mkv"));
        EXPECT_EQ(after, before);
        return;
    }
    // Either outcome will do, as the first lost chunk may be absent or damaged, depending on the
    // pattern.
    EXPECT_TRUE(result.outcome == SpliceOutcome::ChunkMissing ||
                result.outcome == SpliceOutcome::ChunkDamaged);
    ASSERT_EQ(host.errors.size(), 1u);
    // The wording follows the number: 1 gives "1 more recovery chunk would be needed", 2 gives "2
    // more recovery chunks would be needed". The reason must end with this text.
    const std::string more = std::to_string(loss.shortfall) + " more recovery chunk" +
                             (loss.shortfall == 1 ? "" : "s") + " would be needed";
    EXPECT_NE(host.errors[0].reason.find(std::to_string(quarvel::test::lostCount(loss)) +
                                         " chunks are missing or damaged"),
              std::string::npos)
        << host.errors[0].reason;
    EXPECT_TRUE(host.errors[0].reason.ends_with(more)) << host.errors[0].reason;
    EXPECT_EQ(namesIn(work), before);
}

INSTANTIATE_TEST_SUITE_P(Losses, SpliceWithLosses, testing::ValuesIn(quarvel::test::lossPatterns()),
                         [](const testing::TestParamInfo<LossPattern>& loss) {
                             // GoogleTest builds the test's name from this, so each pattern needs
                             // a unique name of letters, digits and underscores.
                             return std::string(loss.param.name);
                         });

} // namespace

namespace {

using quarvel::test::kOneCode;
using Stage = RepairProgress::Stage;

// Chunk 4 missing and chunk 7 damaged: the copy stops at chunk 4.
std::string sliceAndLoseTwo(const TempDir& dir)
{
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", kOneCode);
    // The pattern is built on the spot and is not one of the registered ones, so its name can stay
    // empty. The shortfall of 0 says that the recovery chunks suffice for the two losses.
    quarvel::test::applyLoss(work, {"", kOneCode, {4}, {7}, {}, {}, 0});
    return work;
}

// Between the copy that met the loss and the copy that starts again, every
// chunk is checked, then the recovery chunks, then the code runs: each step
// is told to the host, which may stop it.
TEST(SpliceRunTest, RebuildFromRecoveryChunksTellsEachStepInOrder)
{
    TempDir dir;
    const std::string work = sliceAndLoseTwo(dir);
    ScriptedSpliceHost host;
    ASSERT_EQ(runSplice(work, host).outcome, SpliceOutcome::Verified);
    // Three chunks of 1000 bytes are copied before the gap at chunk 4.
    const auto from = std::find(host.events.begin(), host.events.end(), "copied 3000");
    // The search starts at the first hit because "started 1 of 11" also occurs at the very
    // beginning; the one wanted here is the restart. If "copied 3000" was never recorded, this
    // finds nothing either and the ASSERT stops the test.
    const auto to = std::find(from, host.events.end(), "started 1 of 11");
    ASSERT_NE(to, host.events.end());
    std::vector<std::string> expected;
    for (int i = 1; i <= 11; ++i)
        expected.push_back("Checking chunk " + std::to_string(i) + " of 11");
    for (int j = 1; j <= 3; ++j)
        expected.push_back("Checking recovery chunk " + std::to_string(j) + " of 3");
    expected.insert(expected.end(),
                    {"Rebuilding 2 chunks: 0%", "Rebuilding 2 chunks: 100%", "rebuilt 2"});
    // Both end points are left out. No report of a missing chunk may stand between them, since a
    // loss that can be repaired is not an error to the host.
    EXPECT_EQ(std::vector<std::string>(from + 1, to), expected);
}

TEST(SpliceRunTest, CancelDuringARebuildLeavesTheSetAsItWasAndNothingHidden)
{
    // While chunks are checked, done is the number of the chunk; while they are rebuilt it runs
    // from 0 to 1000, shown as 0% to 100%. The stops cover the first and last chunk, a recovery
    // chunk and both ends of the rebuild.
    const struct
    {
        Stage stage;
        std::int64_t done;
        const char* lastEvent;
    } stops[] = {{Stage::CheckingChunks, 1, "Checking chunk 1 of 11"},
                 {Stage::CheckingChunks, 11, "Checking chunk 11 of 11"},
                 {Stage::CheckingRecovery, 2, "Checking recovery chunk 2 of 3"},
                 {Stage::Rebuilding, 0, "Rebuilding 2 chunks: 0%"},
                 // The rebuilt chunks are written and proven by then.
                 {Stage::Rebuilding, 1000, "Rebuilding 2 chunks: 100%"}};
    for (const auto& stop : stops) {
        TempDir dir;
        const std::string work = sliceAndLoseTwo(dir);
        const auto before = contentsOf(work);
        ScriptedSpliceHost host;
        // False is returned only where stage and count both match. For the stop at recovery chunk
        // 2, the check of ordinary chunk 2 passes because its stage differs. A stop that is never
        // reached would let the run finish and fail the test.
        host.duringRepair = [&](const RepairProgress& progress) {
            return progress.stage != stop.stage || progress.done != stop.done;
        };
        EXPECT_EQ(runSplice(work, host).outcome, SpliceOutcome::Cancelled) << stop.lastEvent;
        EXPECT_EQ(host.events.back(), stop.lastEvent);
        // Cancelling is the host's own choice, so it must not be reported as an error, although
        // chunks really are lost.
        EXPECT_TRUE(host.errors.empty()) << stop.lastEvent;
        // Contents are compared and not just names, so a chunk repaired in place would be noticed
        // too.
        EXPECT_EQ(contentsOf(work), before) << stop.lastEvent;
    }
}

} // namespace
