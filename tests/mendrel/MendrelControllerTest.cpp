/*
 * Runs MendrelController against a fake window and real files in temporary folders. One call to
 * timerFired() does a whole rebuild before it returns: it finds slice.dat in the given folders,
 * copies the chunks in order, yields around each copy, shows a message and ends the program. Tests
 * therefore script answers and hooks first, fire the timer, and then compare the window's records
 * and the folder's contents. Cancels and timer calls that come in the middle are made from inside
 * the hooks. The last tests use sets with recovery chunks, from which lost chunks are rebuilt.
 */
#include "mendrel/MendrelController.h"
#include "core/ChunkSet.h"
#include "mendrel/SearchFolders.h"
#include "tests/mendrel/FakeMendrelView.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/FailingFileOpener.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <unistd.h>

using namespace quarvel::core;
using quarvel::mendrel::MendrelController;
using quarvel::mendrel::MessageAnswer;
using quarvel::mendrel::MessageButtons;
using quarvel::mendrel::MessageIcon;
using quarvel::test::FailingFileOpener;
using quarvel::test::FakeMendrelView;
using quarvel::test::namesIn;
using quarvel::test::RawDescriptor;
using quarvel::test::readWholeFile;
using quarvel::test::ShownMessage;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
using quarvel::test::writeRawDescriptor;
using quarvel::test::writeTextFile;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCancelQuestion = "Are you sure that you want to cancel splicing ?";

// Writes a chunk set of an original of length bytes cut every sliceSize
// bytes into dir, chunks named with prefix ("chunk" as the slicer writes
// them), and returns the original's bytes.
std::string makeChunkSet(const std::string& dir, const std::string& name, std::int32_t length,
                         std::int32_t sliceSize, const std::string& prefix = "chunk")
{
    // The original is made in a folder of its own that goes when this function returns, so dir
    // gets the set alone and a file of that name found there later can only come from the rebuild.
    TempDir source;
    writePatternFile(source.file(name), length, 7);
    const std::string original = readWholeFile(source.file(name));
    const std::int32_t full = length / sliceSize;
    const std::int32_t remainder = length % sliceSize;
    // There is one chunk more than there are full slices, even when nothing remains. 12345 bytes
    // cut every 1000 give 12 full chunks and a 13th of 345; 13000 bytes give 13 full ones and an
    // empty 14th; 20 bytes cut every 25 give a single chunk of 20.
    for (std::int32_t i = 1; i <= full + 1; ++i) {
        const auto from = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(sliceSize);
        const auto count = static_cast<std::size_t>(i <= full ? sliceSize : remainder);
        writeTextFile(dir + "/" + prefix + std::to_string(i), original.substr(from, count));
    }
    // The five records alone, as every writer before the digests wrote them.
    quarvel::test::writeRawDescriptor(
        dir + "/slice.dat", {encodeRecordName(name), length, full + 1, sliceSize, remainder});
    return original;
}

// The folder line that ends every message about a rebuild.
std::string inFolder(const std::string& text, const std::string& folder)
{
    return text + "\n\nFolder: " + folder;
}

// An ASSERT in a helper leaves only the helper, so a wrong number of messages fails the test but
// the caller's later checks still run. A cancel question counts as a message too, so this also
// shows that nothing was asked.
void expectOneMessage(const FakeMendrelView& view, const std::string& text,
                      const std::string& title, MessageIcon icon)
{
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, text);
    EXPECT_EQ(view.messages[0].title, title);
    EXPECT_EQ(view.messages[0].icon, icon);
    EXPECT_EQ(view.messages[0].buttons, MessageButtons::Ok);
}

TEST(MendrelControllerTest, RebuildsACompleteSetInNumericOrderAndEnds)
{
    // The cases cover a short last chunk, an empty last chunk under the other spelling of the
    // prefix, and a set of one chunk. With more than nine chunks, a sort by name would put chunk10
    // before chunk2 and the comparison with the original would fail.
    const struct
    {
        std::int32_t length, size;
        const char* prefix;
    } cases[] = {{12 * 1000 + 345, 1000, "chunk"}, {13 * 1000, 1000, "Chunk"}, {20, 25, "chunk"}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string original =
            makeChunkSet(dir.path(), "Holiday Film.avi", c.length, c.size, c.prefix);
        const int n = c.length / c.size + 1;
        FakeMendrelView view;
        MendrelController controller(view, {dir.path()});
        controller.timerFired();

        EXPECT_EQ(readWholeFile(dir.file("Holiday Film.avi")), original);
        expectOneMessage(view, inFolder("Holiday Film.avi has been verified as OK", dir.path()),
                         "Splice Successful", MessageIcon::Information);
        EXPECT_EQ(view.statusCaptions, std::vector<std::string>{"Splice Successful"});
        // The bar starts empty and follows every chunk to the whole length.
        ASSERT_EQ(view.progress.size(), static_cast<std::size_t>(n + 1));
        EXPECT_EQ(view.progress.front(), std::make_pair(std::int64_t{0}, std::int64_t{c.length}));
        // The last step is capped at the length: chunk 13 of the first case would reach 13000 but
        // must show 12345.
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(view.progress[static_cast<std::size_t>(i)].first,
                      std::min<std::int64_t>(std::int64_t{i} * c.size, c.length));
        ASSERT_EQ(view.captions.size(), static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(view.captions[static_cast<std::size_t>(i - 1)],
                      std::to_string(i) + " of " + std::to_string(n));
        EXPECT_EQ(view.yields, 2 * n); // before and after every copy
        EXPECT_GE(view.timerStops, 1);
        EXPECT_EQ(view.ends, 1);
        EXPECT_TRUE(controller.ended());
    }
}

TEST(MendrelControllerTest, TimerNeverStartsASecondRebuild)
{
    TempDir dir;
    makeChunkSet(dir.path(), "a.bin", 5000, 1000);
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    // A second firing from inside the rebuild, and one after it.
    view.onYield = [&](int) { controller.timerFired(); };
    controller.timerFired();
    controller.timerFired();
    // 5000 bytes cut every 1000 are six chunks, the sixth empty. More captions than that, or a
    // second message, would mean that one of the extra firings had started another run.
    EXPECT_EQ(view.captions.size(), 6u);
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.ends, 1);
}

TEST(MendrelControllerTest, WorksInTheCurrentDirectory)
{
    TempDir dir;
    const std::string original = makeChunkSet(dir.path(), "notes.txt", 2500, 1000);
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // The folders are asked for while the current directory is the set's, and the old one is put
    // back before any check, as the directory belongs to the whole process and the temporary
    // folder is about to go.
    const std::vector<std::string> folders = quarvel::mendrel::searchFolders();
    FakeMendrelView view;
    MendrelController controller(view, folders);
    controller.timerFired();
    fs::current_path(before);
    EXPECT_EQ(readWholeFile(dir.file("notes.txt")), original);
    // The folder shown is the resolved path, so the temporary path is resolved too before it is
    // compared; they differ when a link lies on the way.
    expectOneMessage(view, inFolder("notes.txt has been verified as OK", fs::canonical(dir.path())),
                     "Splice Successful", MessageIcon::Information);
}

// Started from a file manager, the current folder may be another one: the
// program's own folder comes next.
TEST(MendrelControllerTest, SearchesTheCurrentFolderThenItsOwn)
{
    TempDir elsewhere;
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.path());
    const std::vector<std::string> folders = quarvel::mendrel::searchFolders();
    fs::current_path(before);
    const std::string own = fs::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(folders, (std::vector<std::string>{fs::canonical(elsewhere.path()).string(), own}));

    TempDir empty;
    TempDir withSet;
    const std::string original = makeChunkSet(withSet.path(), "notes.txt", 2500, 1000);
    FakeMendrelView view;
    // The search passes over a folder with no set, rebuilds beside the chunks it found, and leaves
    // nothing in the folder passed over.
    MendrelController controller(view, {empty.path(), withSet.path()});
    controller.timerFired();
    EXPECT_EQ(readWholeFile(withSet.file("notes.txt")), original);
    expectOneMessage(view, inFolder("notes.txt has been verified as OK", withSet.path()),
                     "Splice Successful", MessageIcon::Information);
    EXPECT_TRUE(namesIn(empty.path()).empty());
}

// A slice.dat that describes no set does not stop the search: the set in
// the next folder is rebuilt, and the message says what was passed over.
TEST(MendrelControllerTest, SearchesPastASliceDatThatIsNoSet)
{
    // The plants are lambdas without captures, so they convert to plain function pointers. The
    // second file is spelled Slice.dat: that it turns up among the skipped shows that the name is
    // matched without regard to case.
    const struct
    {
        const char* label;
        void (*plant)(const std::string& folder);
        const char* why;
    } cases[] = {
        {"a folder", [](const std::string& folder) { fs::create_directory(folder + "/slice.dat"); },
         "not a regular file"},
        {"a text",
         [](const std::string& folder) { writeTextFile(folder + "/Slice.dat", "shopping list"); },
         "more than a record holds"},
    };
    for (const auto& c : cases) {
        TempDir current;
        TempDir own;
        c.plant(current.path());
        const std::string original = makeChunkSet(own.path(), "notes.txt", 2500, 1000);
        FakeMendrelView view;
        MendrelController controller(view, {current.path(), own.path()});
        controller.timerFired();
        EXPECT_EQ(readWholeFile(own.file("notes.txt")), original) << c.label;
        ASSERT_EQ(view.messages.size(), 1u) << c.label;
        const std::string& text = view.messages[0].text;
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with the success message followed by the skipped file's folder. The reason behind
        // the path is looked for separately.
        EXPECT_EQ(text.rfind(inFolder("notes.txt has been verified as OK", own.path()) +
                                 "\n\nSkipped:\n" + current.path() + "/",
                             0),
                  0u)
            << c.label << ": " << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << c.label << ": " << text;
    }
}

TEST(MendrelControllerTest, ExistingOutputIsReplacedOnlyWhenTheRebuildIsWhole)
{
    TempDir dir;
    const std::string original = makeChunkSet(dir.path(), "big.iso", 4500, 1000);
    // The old file is longer than the 4500 bytes of the rebuild, so writing into it in place
    // without cutting it would leave old bytes at the end and fail the comparison.
    writeTextFile(dir.file("big.iso"), std::string(6000, 'x'));
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    controller.timerFired();
    EXPECT_EQ(readWholeFile(dir.file("big.iso")), original);
    expectOneMessage(view, inFolder("big.iso has been verified as OK", dir.path()),
                     "Splice Successful", MessageIcon::Information);

    // The rebuilt file is there, a chunk is not: it stays as it is.
    fs::remove(dir.file("chunk3"));
    FakeMendrelView again;
    MendrelController second(again, {dir.path()});
    second.timerFired();
    EXPECT_EQ(readWholeFile(dir.file("big.iso")), original);
    ASSERT_EQ(again.messages.size(), 1u);
    EXPECT_EQ(again.messages[0].title, "Splice Failed");
    // The window no longer says it is splicing while the failure is shown.
    EXPECT_EQ(again.statusCaptions, std::vector<std::string>{"Splice Failed"});
    EXPECT_EQ(again.ends, 1);
}

TEST(MendrelControllerTest, MissingDescriptorWaitsForCancelAndDeletesNothing)
{
    TempDir dir;
    TempDir own;
    writeTextFile(dir.file("chunk1"), "abc");
    FakeMendrelView view;
    MendrelController controller(view, {dir.path(), own.path()});
    controller.timerFired();
    expectOneMessage(view,
                     "The slice.dat file could not be found in the current directory\n\n"
                     "Folders searched:\n" +
                         dir.path() + "\n" + own.path(),
                     "Error !", MessageIcon::Information);
    EXPECT_EQ(view.statusCaptions, std::vector<std::string>{"No chunk set found"});
    // Unlike a failed rebuild, a search that finds nothing leaves the program open, and it ends
    // only once Cancel is answered with Yes.
    EXPECT_EQ(view.ends, 0);
    EXPECT_FALSE(controller.ended());
    controller.timerFired(); // no second attempt
    EXPECT_EQ(view.messages.size(), 1u);

    // Notices with only an OK button take no scripted answer, so these two go to the two cancels:
    // No keeps the program open, Yes ends it.
    view.answers = {MessageAnswer::No, MessageAnswer::Yes};
    controller.cancelSplice();
    EXPECT_EQ(view.ends, 0);
    controller.cancelSplice();
    ASSERT_EQ(view.messages.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(view.messages[i].text, kCancelQuestion);
        EXPECT_EQ(view.messages[i].title, "Cancel");
        EXPECT_EQ(view.messages[i].icon, MessageIcon::Question);
        EXPECT_EQ(view.messages[i].buttons, MessageButtons::YesNo);
    }
    EXPECT_EQ(view.ends, 1);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"chunk1"});
}

TEST(MendrelControllerTest, CancelDuringRebuildThenNoGoesOn)
{
    TempDir dir;
    const std::string original = makeChunkSet(dir.path(), "data.bin", 12345, 1000);
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    view.answers = {MessageAnswer::No, MessageAnswer::No};
    view.onYield = [&](int n) {
        // Chunk k has yield 2k-1 before its copy and 2k after it, so 3 comes before the second
        // chunk is copied and 8 after the fourth: one cancel on either side of a copy.
        if (n == 3 || n == 8)
            controller.cancelSplice();
    };
    controller.timerFired();
    EXPECT_EQ(readWholeFile(dir.file("data.bin")), original);
    ASSERT_EQ(view.messages.size(), 3u);
    EXPECT_EQ(view.messages[0].text, kCancelQuestion);
    EXPECT_EQ(view.messages[1].text, kCancelQuestion);
    EXPECT_EQ(view.messages[2].text, inFolder("data.bin has been verified as OK", dir.path()));
    EXPECT_EQ(view.ends, 1);
}

// Yes inside either yield of a chunk stops the run at once: no further
// chunk starts, the partial output is deleted, no message, the program ends.
TEST(MendrelControllerTest, CancelDuringRebuildThenYesLeavesNoOutputAndEnds)
{
    // Yields 1 and 5 come before a copy, 4 and 26 after one; 26 is the last of the 13 chunks, when
    // all bytes are copied but the output must still not appear.
    for (int yieldNumber : {1, 4, 5, 26}) {
        TempDir dir;
        // 13 chunks and slice.dat make the 14 names counted at the end; a partial output or a
        // temporary file would raise the number.
        makeChunkSet(dir.path(), "data.bin", 12345, 1000);
        FakeMendrelView view;
        MendrelController controller(view, {dir.path()});
        view.answers = {MessageAnswer::Yes};
        view.onYield = [&](int n) {
            if (n == yieldNumber)
                controller.cancelSplice();
        };
        controller.timerFired();
        EXPECT_FALSE(fs::exists(dir.file("data.bin"))) << yieldNumber;
        EXPECT_EQ(view.yields, yieldNumber);
        // A chunk's caption is set before its first yield, so the count is the yield halved and
        // rounded up: 1 gives 1, 4 gives 2, 5 gives 3 and 26 gives 13.
        EXPECT_EQ(view.captions.size(), static_cast<std::size_t>((yieldNumber + 1) / 2));
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].text, kCancelQuestion);
        EXPECT_EQ(view.ends, 1);
        EXPECT_TRUE(controller.ended());
        // The set itself is untouched.
        EXPECT_EQ(namesIn(dir.path()).size(), 14u);
    }
}

TEST(MendrelControllerTest, CancelBeforeRebuildEndsAndDeletesNothing)
{
    TempDir dir;
    makeChunkSet(dir.path(), "report.pdf", 3000, 1000);
    // This file has the name the rebuild would write. No rebuild has begun, so a cancel that
    // tidied up the output by name would delete something the program never made.
    writeTextFile(dir.file("report.pdf"), "the user's own file");
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    view.answers = {MessageAnswer::Yes};
    controller.cancelSplice();
    EXPECT_EQ(view.ends, 1);
    EXPECT_GE(view.timerStops, 1);
    EXPECT_EQ(readWholeFile(dir.file("report.pdf")), "the user's own file");
    controller.timerFired(); // a late firing does nothing
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_TRUE(view.captions.empty());
    EXPECT_EQ(readWholeFile(dir.file("report.pdf")), "the user's own file");
}

// Timer1 fires while the cancel question is open: the answer decides.
TEST(MendrelControllerTest, TimerDuringCancelQuestionWaitsForTheAnswer)
{
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        TempDir dir;
        const std::string original = makeChunkSet(dir.path(), "a.bin", 3000, 1000);
        FakeMendrelView view;
        MendrelController controller(view, {dir.path()});
        view.answers = {answer};
        view.onMessage = [&](const ShownMessage& message) {
            if (message.text == kCancelQuestion) {
                // The rebuild must not run underneath the open question, so this call has to
                // return with no file written.
                controller.timerFired();
                EXPECT_FALSE(fs::exists(dir.file("a.bin")));
            }
        };
        controller.cancelSplice();
        // After No the rebuild goes ahead with no further firing from the test: the one that came
        // during the question is remembered and acted on before cancelSplice() returns. After Yes
        // it is dropped, and the question stays the only message.
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(readWholeFile(dir.file("a.bin")), original);
            ASSERT_EQ(view.messages.size(), 2u);
            EXPECT_EQ(view.messages[1].text, inFolder("a.bin has been verified as OK", dir.path()));
        } else {
            EXPECT_FALSE(fs::exists(dir.file("a.bin")));
            EXPECT_EQ(view.messages.size(), 1u);
        }
        EXPECT_EQ(view.ends, 1);
    }
}

TEST(MendrelControllerTest, MissingChunkIsNamedAndOutputDeleted)
{
    // One from the middle, then the last and short one, then the first, where nothing has been
    // copied yet.
    for (int missing : {4, 7, 1}) {
        TempDir dir;
        makeChunkSet(dir.path(), "movie.mkv", 6500, 1000); // 7 chunks
        fs::remove(dir.file("chunk" + std::to_string(missing)));
        const std::vector<std::string> setNames = namesIn(dir.path());
        FakeMendrelView view;
        MendrelController controller(view, {dir.path()});
        controller.timerFired();
        expectOneMessage(view,
                         inFolder("Chunk " + std::to_string(missing) +
                                      " of 7 could not be found\nNo such file or directory",
                                  dir.path()),
                         "Splice Failed", MessageIcon::Critical);
        EXPECT_EQ(view.statusCaptions, std::vector<std::string>{"Splice Failed"});
        EXPECT_FALSE(fs::exists(dir.file("movie.mkv"))) << missing;
        // No temporary rebuild is left behind either.
        EXPECT_EQ(namesIn(dir.path()), setNames) << missing;
        // The caption moves on only once a chunk has been found: with chunk 4 missing it got to 3
        // of 7, and with chunk 1 missing there is none.
        EXPECT_EQ(view.captions.size(), static_cast<std::size_t>(missing - 1));
        EXPECT_EQ(view.ends, 1);
    }
}

TEST(MendrelControllerTest, MissingFirstChunkKeepsAnEarlierRebuild)
{
    TempDir dir;
    makeChunkSet(dir.path(), "movie.mkv", 2500, 1000);
    // The length is that of the set's original but the seed is 9 where makeChunkSet uses 7, so the
    // comparison can tell the earlier file from a rebuilt one.
    quarvel::test::writePatternFile(dir.file("movie.mkv"), 2500, 9);
    const std::string earlier = quarvel::test::readWholeFile(dir.file("movie.mkv"));
    fs::remove(dir.file("chunk1"));
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    controller.timerFired();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(quarvel::test::readWholeFile(dir.file("movie.mkv")), earlier);
    EXPECT_EQ(view.ends, 1);
}

TEST(MendrelControllerTest, UnreadableChunkIsNamedAndOutputDeleted)
{
    TempDir dir;
    makeChunkSet(dir.path(), "movie.mkv", 2500, 1000);
    fs::remove(dir.file("chunk2"));
    // A folder in the chunk's place does exist, so the message has to say that it could not be
    // read, not that it could not be found. Only the first line is compared; the reason after it
    // is left open.
    fs::create_directory(dir.file("chunk2"));
    const std::vector<std::string> setNames = namesIn(dir.path());
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    controller.timerFired();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text.rfind("Chunk 2 of 3 could not be read\n", 0), 0u)
        << view.messages[0].text;
    EXPECT_EQ(view.messages[0].title, "Splice Failed");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Critical);
    EXPECT_FALSE(fs::exists(dir.file("movie.mkv")));
    EXPECT_EQ(namesIn(dir.path()), setNames); // no temporary rebuild left
    EXPECT_EQ(view.ends, 1);
}

TEST(MendrelControllerTest, HostileDescriptorsWriteNothing)
{
    std::vector<RawDescriptor> cases = quarvel::test::hostileDescriptors();
    // Names of the set itself would overwrite what is being read.
    cases.push_back({"chunk1", 10, 2});
    // Linux would keep Slice.dat and slice.dat as two files, yet the name is refused, since a
    // match without regard to case makes it the descriptor.
    cases.push_back({"Slice.dat", 10, 2});
    for (const RawDescriptor& c : cases) {
        TempDir dir;
        fs::create_directory(dir.file("inner"));
        // The set lies one folder down, so an output name that climbs out of it would show up as a
        // second entry beside inner. A file under an absolute path would escape both listings and
        // is looked for after the loop.
        const std::string inner = dir.file("inner");
        writeRawDescriptor(inner + "/slice.dat", c);
        writeTextFile(inner + "/chunk1", "0123456789");
        const std::string descriptorBefore = readWholeFile(inner + "/slice.dat");
        FakeMendrelView view;
        MendrelController controller(view, {inner});
        controller.timerFired();
        ASSERT_EQ(view.messages.size(), 1u) << c.nameBytes;
        EXPECT_EQ(view.messages[0].text.rfind("The slice.dat file does not describe a file that "
                                              "can be rebuilt\n",
                                              0),
                  0u)
            << view.messages[0].text;
        EXPECT_EQ(view.messages[0].title, "Splice Failed");
        EXPECT_EQ(view.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(namesIn(inner), (std::vector<std::string>{"chunk1", "slice.dat"})) << c.nameBytes;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"inner"}) << c.nameBytes;
        // The listing alone would not notice a file of the set being overwritten, so the contents
        // are compared too.
        EXPECT_EQ(readWholeFile(inner + "/slice.dat"), descriptorBefore);
        EXPECT_EQ(readWholeFile(inner + "/chunk1"), "0123456789");
        EXPECT_TRUE(view.captions.empty());
        EXPECT_EQ(view.ends, 1);
    }
    EXPECT_FALSE(fs::exists("/tmp/quarvel-absolute"));
}

TEST(MendrelControllerTest, TruncatedDescriptorIsRefused)
{
    TempDir dir;
    // The length 5 is given because a plain literal would end at the zero byte. The literal is
    // split after \x00 because a, b and c are hex digits and would be read as part of the escape.
    writeTextFile(dir.file("slice.dat"), std::string("\x03\x00"
                                                     "abc",
                                                     5));
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    controller.timerFired();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, "Splice Failed");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"slice.dat"});
    EXPECT_EQ(view.ends, 1);
}

TEST(MendrelControllerTest, NoChunksGivesAnEmptyFileCheckedByLength)
{
    TempDir dir;
    // Length 0 and no chunks: there is nothing to copy, yet the output must be made, and the
    // length is all there is to check it by.
    writeRawDescriptor(dir.file("slice.dat"), {"empty.bin", 0, 0});
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    controller.timerFired();
    expectOneMessage(view, inFolder("empty.bin has been verified as OK", dir.path()),
                     "Splice Successful", MessageIcon::Information);
    EXPECT_EQ(fs::file_size(dir.file("empty.bin")), 0u);
}

// Mendrel asks nothing, so it replaces only a file that may be written.
TEST(MendrelControllerTest, UnwritableOutputIsReportedAndNotDeleted)
{
    const struct
    {
        const char* label;
        void (*plant)(const std::string& output);
        bool (*kept)(const std::string& output);
    } cases[] = {
        {"a folder", [](const std::string& output) { fs::create_directory(output); },
         [](const std::string& output) { return fs::is_directory(output); }},
        {"a read-only file",
         [](const std::string& output) {
             writeTextFile(output, "keep me");
             // Renaming a file over this one would need write permission for the folder only, so
             // the file's own permission has to be looked at for it to be kept.
             fs::permissions(output, fs::perms::owner_read);
         },
         [](const std::string& output) { return readWholeFile(output) == "keep me"; }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        makeChunkSet(dir.path(), "out.bin", 2500, 1000);
        c.plant(dir.file("out.bin"));
        FakeMendrelView view;
        MendrelController controller(view, {dir.path()});
        controller.timerFired();
        ASSERT_EQ(view.messages.size(), 1u) << c.label;
        EXPECT_EQ(view.messages[0].text.rfind("out.bin could not be written\n", 0), 0u)
            << c.label << ": " << view.messages[0].text;
        EXPECT_EQ(view.messages[0].title, "Splice Failed");
        EXPECT_EQ(view.messages[0].icon, MessageIcon::Critical);
        EXPECT_TRUE(c.kept(dir.file("out.bin"))) << c.label;
        EXPECT_EQ(view.ends, 1);
    }
}

TEST(MendrelControllerTest, FullDiskOrFailingSyncIsReportedAndLeavesNothing)
{
    // A disk may report a failure only when the data is flushed or the file closed, so these count
    // as failed writes just as a full disk does, and no rebuild may be left in place after them.
    for (const auto fault : {FailingFileOpener::Fault::WriteDiskFull,
                             FailingFileOpener::Fault::Sync, FailingFileOpener::Fault::Close}) {
        TempDir dir;
        makeChunkSet(dir.path(), "out.bin", 2500, 1000);
        FailingFileOpener opener("out.bin", fault, 1500);
        // Put in place before the controller runs. It is declared after opener and so destroyed
        // before it, at the end of each round.
        quarvel::core::ScopedFileOpener injected(opener);
        FakeMendrelView view;
        MendrelController controller(view, {dir.path()});
        controller.timerFired();
        const std::string reason = fault == FailingFileOpener::Fault::WriteDiskFull
                                       ? "No space left on device"
                                       : "Input/output error";
        expectOneMessage(view, inFolder("out.bin could not be written\n" + reason, dir.path()),
                         "Splice Failed", MessageIcon::Critical);
        EXPECT_EQ(namesIn(dir.path()).size(), 4u); // the set alone
        EXPECT_EQ(view.ends, 1);
    }
}

TEST(MendrelControllerTest, LinkInTheOutputsPlaceIsReplacedNotWrittenThrough)
{
    TempDir dir;
    const std::string original = makeChunkSet(dir.path(), "out.bin", 2500, 1000);
    const std::string victim = dir.file("victim.txt");
    writeTextFile(victim, "keep me");
    // Opening the output's name for writing would follow the link and overwrite the victim, so the
    // link itself has to be replaced by a new file.
    fs::create_symlink(victim, dir.file("out.bin"));
    FakeMendrelView view;
    MendrelController controller(view, {dir.path()});
    controller.timerFired();
    EXPECT_EQ(readWholeFile(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(dir.file("out.bin")));
    EXPECT_EQ(readWholeFile(dir.file("out.bin")), original);
}

TEST(MendrelControllerTest, HostileSetsAreMetAsTheyMustBe)
{
    using quarvel::test::SetReaction;
    for (const quarvel::test::HostileSet& set : quarvel::test::hostileSets()) {
        const quarvel::test::HostileCase hostile(set);
        FakeMendrelView view;
        MendrelController controller(view, {hostile.work()});
        controller.timerFired();
        const std::string chunk = "Chunk " + std::to_string(set.chunk) + " of 4 ";
        // Indexed by set.reaction, so the order has to follow the SetReaction enumeration. "could
        // n" is cut short to fit both "could not be found" and "could not be read".
        const std::string expected[] = {std::string(set.output) + " has been verified as OK",
                                        "The slice.dat file does not describe a file that can be "
                                        "rebuilt\n",
                                        chunk + "could n", chunk + "is damaged\n"};
        const auto reaction = static_cast<std::size_t>(set.reaction);
        ASSERT_EQ(view.messages.size(), 1u) << set.label;
        EXPECT_EQ(view.messages[0].text.substr(0, expected[reaction].size()), expected[reaction])
            << set.label << ": " << view.messages[0].text;
        EXPECT_EQ(view.ends, 1) << set.label;
        EXPECT_EQ(hostile.damage(), "") << set.label;
    }
}

} // namespace

namespace {

using quarvel::test::LossPattern;

class MendrelWithLosses : public testing::TestWithParam<LossPattern>
{
};

TEST_P(MendrelWithLosses, RebuildsFromRecoveryChunksOrSaysHowManyMoreAreNeeded)
{
    const LossPattern& loss = GetParam();
    TempDir dir;
    // The original stays in dir while the set with its recovery chunks lies in the folder
    // returned, so the two files can be compared after the rebuild.
    const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", loss.shape);
    quarvel::test::applyLoss(work, loss);
    FakeMendrelView view;
    MendrelController controller(view, {work});
    controller.timerFired();
    const std::int64_t lost = quarvel::test::lostCount(loss);
    // A shortfall of 0 means that the recovery chunks left over cover every loss, and the message
    // counts the lost chunks as rebuilt: "1 chunk was" but "2 chunks were".
    if (loss.shortfall == 0) {
        EXPECT_EQ(readWholeFile(work + "/Film.mkv"), readWholeFile(dir.file("Film.mkv")));
        expectOneMessage(view,
                         inFolder("Film.mkv has been verified as OK\n\n" + std::to_string(lost) +
                                      (lost == 1 ? " chunk was" : " chunks were") +
                                      " rebuilt from the recovery chunks.",
                                  work),
                         "Splice Successful", MessageIcon::Information);
    } else {
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].title, "Splice Failed");
        const std::string more = std::to_string(loss.shortfall) + " more recovery chunk" +
                                 (loss.shortfall == 1 ? "" : "s") + " would be needed";
        EXPECT_NE(view.messages[0].text.find(more), std::string::npos) << view.messages[0].text;
        EXPECT_FALSE(fs::exists(work + "/Film.mkv"));
    }
    EXPECT_EQ(view.ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Losses, MendrelWithLosses,
                         testing::ValuesIn(quarvel::test::lossPatterns()),
                         [](const testing::TestParamInfo<LossPattern>& loss) {
                             return std::string(loss.param.name);
                         });

} // namespace

namespace {

// Chunk 4 missing and chunk 7 damaged: the window names the check and the
// rebuild, counts them and repaints between reads; Cancel there ends the
// program with the set as it was.
TEST(MendrelControllerTest, RebuildFromRecoveryChunksShowsItsStepsAndTakesCancel)
{
    using quarvel::test::kOneCode;
    // The first case has no status to match and so never cancels; the others cancel in the middle
    // of the check and just as the rebuilding begins.
    const struct
    {
        std::string status, counter; // at which to cancel; empty: never
    } cases[] = {{"", ""}, {"Checking chunks...", "5 of 11"}, {"Rebuilding chunks...", "0%"}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string work = quarvel::test::sliceWithRecovery(dir.path(), "Film.mkv", kOneCode);
        quarvel::test::applyLoss(work, {"", kOneCode, {4}, {7}, {}, {}, 0});
        // Taken after the losses are applied: a cancel has to leave this damaged state, with chunk
        // 4 still missing and no half-made chunk beside it.
        const auto before = quarvel::test::contentsOf(work);
        FakeMendrelView view;
        MendrelController controller(view, {work});
        view.answers = {MessageAnswer::Yes};
        std::vector<std::string> seen;
        view.onYield = [&](int) {
            // The window itself shows the waiting caption at start.
            const std::string status = view.statusCaptions.empty() ? "Auto Splicing, Please Wait..."
                                                                   : view.statusCaptions.back();
            // back() needs a caption to exist, so the controller has to set one before its first
            // yield.
            seen.push_back(status + " " + view.captions.back());
            if (status == c.status && view.captions.back() == c.counter)
                controller.cancelSplice();
        };
        controller.timerFired();
        EXPECT_EQ(view.ends, 1);
        if (!c.status.empty()) {
            // Yes stops the run at once, so the step at which the cancel was made is also the last
            // one seen.
            EXPECT_EQ(seen.back(), c.status + " " + c.counter);
            ASSERT_EQ(view.messages.size(), 1u);
            EXPECT_EQ(view.messages[0].text, kCancelQuestion);
            EXPECT_EQ(quarvel::test::contentsOf(work), before) << c.status;
            continue;
        }
        for (const std::string step :
             {"Checking chunks... 11 of 11", "Checking chunks... 3 of 3",
              "Rebuilding chunks... 100%", "Auto Splicing, Please Wait... 11 of 11"})
            EXPECT_NE(std::find(seen.begin(), seen.end(), step), seen.end()) << step;
        EXPECT_EQ(view.progress.back(), std::make_pair(kOneCode.length, kOneCode.length));
        EXPECT_EQ(readWholeFile(work + "/Film.mkv"), readWholeFile(dir.file("Film.mkv")));
    }
}

} // namespace
