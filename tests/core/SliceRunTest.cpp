#include "core/SliceRun.h"
#include "core/ChunkSet.h"
#include "core/DescriptorExtension.h"
#include "core/SetCheck.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/FailingFileOpener.h"
#include "tests/support/ScriptedSliceHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quarvel::core;
using quarvel::test::FailingFileOpener;
using quarvel::test::namesIn;
using quarvel::test::readWholeFile;
using quarvel::test::ScriptedSliceHost;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
using quarvel::test::writeTextFile;
namespace fs = std::filesystem;

namespace {

SlicePlan planFor(const std::string& source, const std::string& workDir, std::int64_t size)
{
    auto made = makeSlicePlan(source, workDir, size);
    EXPECT_TRUE(std::holds_alternative<SlicePlan>(made));
    return std::get<SlicePlan>(made);
}

// The set in plan.workDir is complete, holds the source byte for byte, and
// its digests prove it.
void expectCompleteSet(const SlicePlan& plan)
{
    const std::string original = readWholeFile(plan.sourcePath);
    for (std::int64_t i = 1; i <= plan.chunkCount; ++i) {
        const auto from = static_cast<std::size_t>((i - 1) * plan.sliceSize);
        const auto length =
            static_cast<std::size_t>(i < plan.chunkCount ? plan.sliceSize : plan.remainder);
        EXPECT_EQ(readWholeFile(joinPath(plan.workDir, chunkName(static_cast<int>(i)))),
                  original.substr(from, length))
            << "chunk " << i;
    }
    EXPECT_FALSE(
        fs::exists(joinPath(plan.workDir, chunkName(static_cast<int>(plan.chunkCount) + 1))));
    const std::string descriptorPath = joinPath(plan.workDir, kDescriptorName);
    const auto checked = checkSet(plan.workDir, CheckDepth::Content);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked.value().descriptor.digests);
    EXPECT_TRUE(checked.value().problems.empty()) << checked.value().problems[0].error.describe();
    auto descriptor = readDescriptor(descriptorPath);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor.value().name, plan.sourceName);
    EXPECT_EQ(descriptor.value().length, plan.length);
    EXPECT_EQ(descriptor.value().chunkCount, plan.chunkCount);
    EXPECT_EQ(descriptor.value().sliceSize, plan.sliceSize);
    EXPECT_EQ(descriptor.value().lastChunkLength, plan.remainder);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(descriptorPath)),
              descriptorLength(plan.chunkCount, plan.recovery));
}

TEST(SliceRunTest, WritesWorkedExamplesAndPlacesTheSplicer)
{
    const struct
    {
        std::int64_t length, size;
    } cases[] = {{25000, 10000}, {20000, 10000}, {10000, 10000}, {12 * 1000 + 7, 1000}};
    for (const auto& c : cases) {
        TempDir dir;
        writePatternFile(dir.file("Movie.avi"), c.length);
        writePatternFile(dir.file("Mendrel"), 3000, 9);
        ASSERT_EQ(::chmod(dir.file("Mendrel").c_str(), 0755), 0);
        writePatternFile(dir.file("Mendrel.exe"), 2000, 5);
        const SlicePlan plan = planFor(dir.file("Movie.avi"), dir.file("work"), c.size);
        ScriptedSliceHost host;
        ASSERT_EQ(runSlice(plan, host, dir.file("Mendrel")), SliceOutcome::Finished);
        expectCompleteSet(plan);

        EXPECT_EQ(readWholeFile(dir.file("work/Mendrel")), readWholeFile(dir.file("Mendrel")));
        EXPECT_EQ(fs::status(dir.file("work/Mendrel")).permissions(), fs::perms(0755));
        EXPECT_EQ(readWholeFile(dir.file("work/Mendrel.exe")),
                  readWholeFile(dir.file("Mendrel.exe")));
        const std::string n = std::to_string(plan.chunkCount);
        EXPECT_EQ(host.events.front(), "started");
        EXPECT_EQ(host.events.end()[-3], "chunk " + n + " of " + n);
        EXPECT_EQ(host.events.end()[-2], "set written");
        EXPECT_EQ(host.events.back(), "finished");
        EXPECT_TRUE(host.failures.empty());
        const SliceProgress& last = host.progress.back();
        EXPECT_EQ(last.chunk, plan.chunkCount);
        EXPECT_EQ(last.chunkCount, plan.chunkCount);
        EXPECT_EQ(last.totalValue, c.length);
        EXPECT_EQ(last.totalMax, c.length);
        EXPECT_EQ(last.chunkMax, c.size);
        EXPECT_EQ(last.chunkValue, plan.remainder);
    }
}

TEST(SliceRunTest, CopiesOnlyTheChosenKitPrograms)
{
    const struct
    {
        KitChoice kit;
        std::vector<std::string> names;
    } cases[] = {{KitChoice::Windows, {"Mendrel.exe", "chunk1", "chunk2", "slice.dat"}},
                 {KitChoice::Linux, {"Mendrel", "chunk1", "chunk2", "slice.dat"}},
                 {KitChoice::Both, {"Mendrel", "Mendrel.exe", "chunk1", "chunk2", "slice.dat"}}};
    for (const auto& c : cases) {
        TempDir dir;
        writePatternFile(dir.file("src"), 1500);
        writePatternFile(dir.file("Mendrel"), 300, 9);
        writePatternFile(dir.file("Mendrel.exe"), 200, 5);
        ScriptedSliceHost host;
        const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
        ASSERT_EQ(runSlice(plan, host, dir.file("Mendrel"), c.kit), SliceOutcome::Finished);
        EXPECT_EQ(namesIn(dir.file("work")), c.names);
    }
}

TEST(SliceRunTest, WorkingDirectoryWithoutFilesIsUsedWithoutQuestion)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    fs::create_directories(dir.file("kept/sub/deeper"));
    writeTextFile(dir.file("kept/.hidden"), "h");
    writeTextFile(dir.file("kept/sub/file"), "f");
    for (const std::string& workDir : {dir.file("fresh"), dir.file("kept")}) {
        ScriptedSliceHost host;
        const SlicePlan plan = planFor(dir.file("src"), workDir, 1000);
        ASSERT_EQ(runSlice(plan, host, dir.file("no-splicer")), SliceOutcome::Finished);
        EXPECT_FALSE(host.saw("purge?"));
        expectCompleteSet(plan);
    }
    EXPECT_EQ(namesIn(dir.file("fresh")),
              (std::vector<std::string>{"chunk1", "chunk2", "chunk3", "slice.dat"}));
    EXPECT_EQ(readWholeFile(dir.file("kept/.hidden")), "h");
    EXPECT_EQ(readWholeFile(dir.file("kept/sub/file")), "f");
}

// The user's visible files go through the host (into a trash), and so does
// hidden scratch that the set being replaced cannot prove its own; what
// killed rebuilds of that set left is removed for good.
TEST(SliceRunTest, PurgeAsksAboutTheUsersFilesAndRemovesOnlyTheReplacedSetsScratch)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    fs::create_directories(dir.file("work/sub"));
    ScriptedSliceHost first;
    ASSERT_EQ(runSlice(planFor(dir.file("src"), dir.file("work"), 1000), first, ""),
              SliceOutcome::Finished);
    // The replaced set has three chunks and no recovery chunks.
    const char* const ours[] = {".src.part0", ".chunk2.part1", ".chunk3.part12"};
    const char* const users[] = {".chunk02.part3", ".chunk9.part0", ".movie.avi.part0",
                                 ".recovery1.part0"};
    for (const char* name : {"old.txt", "sub/file", ".hidden"})
        writeTextFile(dir.file("work/") + name, std::string(5000, 'x'));
    for (const char* name : ours)
        writeTextFile(dir.file("work/") + name, std::string(5000, 'x'));
    for (const char* name : users)
        writeTextFile(dir.file("work/") + name, std::string(5000, 'x'));
    ScriptedSliceHost host;
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Finished);
    EXPECT_EQ(host.events.front(), "purge?");
    std::vector<std::string> asked;
    for (const char* name : {"chunk1", "chunk2", "chunk3", "old.txt", "slice.dat"})
        asked.push_back(dir.file("work/") + name);
    for (const char* name : users)
        asked.push_back(dir.file("work/") + name);
    EXPECT_EQ(host.purgeCount, asked.size());
    EXPECT_EQ(host.discarded, asked);
    expectCompleteSet(plan);
    EXPECT_EQ(namesIn(dir.file("work")), (std::vector<std::string>{".hidden", "chunk1", "chunk2",
                                                                   "chunk3", "slice.dat", "sub"}));
    EXPECT_TRUE(fs::exists(dir.file("work/sub/file")));
}

TEST(SliceRunTest, FileVanishedDuringThePurgeIsReportedAndTheRunGoesOn)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    fs::create_directory(dir.file("work"));
    writeTextFile(dir.file("work/a"), "a");
    writeTextFile(dir.file("work/b"), "b");
    ScriptedSliceHost host;
    host.onPurgeQuestion = [&dir] { fs::remove(dir.file("work/a")); };
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Finished);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].first, SliceFailure::FileNotFound);
    EXPECT_EQ(host.failures[0].second.path, dir.file("work/a"));
    EXPECT_FALSE(fs::exists(dir.file("work/b")));
    expectCompleteSet(plan);
}

TEST(SliceRunTest, DeclinedPurgeTouchesNothing)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    fs::create_directory(dir.file("work"));
    writeTextFile(dir.file("work/old.txt"), "old");
    ScriptedSliceHost host;
    host.purgeAnswer = false;
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    EXPECT_EQ(runSlice(plan, host, ""), SliceOutcome::PurgeDeclined);
    EXPECT_EQ(host.events, std::vector<std::string>{"purge?"});
    EXPECT_EQ(namesIn(dir.file("work")), std::vector<std::string>{"old.txt"});
}

TEST(SliceRunTest, CancelAnsweredNoGoesOnAndYesStopsLeavingTheNextChunkEmpty)
{
    const struct
    {
        std::deque<bool> answers;
        SliceOutcome outcome;
    } cases[] = {{{false}, SliceOutcome::Finished}, {{false, true}, SliceOutcome::Cancelled}};
    for (const auto& c : cases) {
        TempDir dir;
        writePatternFile(dir.file("src"), 4500);
        ScriptedSliceHost host;
        host.cancelAnswers = c.answers;
        host.onYield = [&host](int n) { host.cancelPending = n <= 2; };
        const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
        ASSERT_EQ(runSlice(plan, host, ""), c.outcome);
        if (c.outcome == SliceOutcome::Finished) {
            expectCompleteSet(plan);
            continue;
        }
        EXPECT_EQ(host.events.back(), "cancel?");
        EXPECT_FALSE(host.saw("set written"));
        EXPECT_EQ(namesIn(dir.file("work")),
                  (std::vector<std::string>{"chunk1", "chunk2", "chunk3", "slice.dat"}));
        EXPECT_EQ(fs::file_size(dir.file("work/chunk2")), 1000u);
        EXPECT_EQ(fs::file_size(dir.file("work/chunk3")), 0u);
        EXPECT_EQ(readDescriptor(dir.file("work/slice.dat")).value().chunkCount, 0);
    }
}

TEST(SliceRunTest, FailedDeliveryHookEndsTheRunAndWritesNothingMore)
{
    const struct
    {
        std::int64_t failChunk;
        bool failSet;
        std::vector<std::string> files;
    } cases[] = {{2, false, {"chunk1", "chunk2", "slice.dat"}},
                 {0, true, {"chunk1", "chunk2", "chunk3", "chunk4", "chunk5", "slice.dat"}}};
    for (const auto& c : cases) {
        TempDir dir;
        writePatternFile(dir.file("src"), 4500);
        writePatternFile(dir.file("Mendrel"), 300, 9);
        ScriptedSliceHost host;
        host.failDeliveryOfChunk = c.failChunk;
        host.failDeliveryOfSet = c.failSet;
        const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
        ASSERT_EQ(runSlice(plan, host, dir.file("Mendrel")), SliceOutcome::Failed);
        ASSERT_EQ(host.failures.size(), 1u);
        EXPECT_EQ(host.failures[0].first, SliceFailure::Delivery);
        EXPECT_EQ(host.failures[0].second.reason, "not delivered");
        EXPECT_FALSE(host.saw("finished"));
        EXPECT_EQ(namesIn(dir.file("work")), c.files);
    }
}

TEST(SliceRunTest, PurgeRefusesFoldersThatAreNoWorkingDirectoryAndTheSourceItself)
{
    const char* const cases[] = {"home", "home of hidden files", "program",
                                 "hard link to the source"};
    for (const std::string c : cases) {
        TempDir dir;
        writePatternFile(dir.file("src"), 2500);
        fs::create_directory(dir.file("work"));
        const std::string kept =
            c == "home of hidden files" ? "work/.notes.part2" : "work/keep.txt";
        writeTextFile(dir.file(kept), "keep");
        std::string splicer = dir.file("Mendrel");
        const char* oldHome = std::getenv("HOME");
        const std::string savedHome = oldHome != nullptr ? oldHome : "";
        if (c.starts_with("home"))
            ::setenv("HOME", dir.file("work/").c_str(), 1);
        if (c == "program")
            splicer = dir.file("work/Mendrel");
        if (c == "hard link to the source")
            fs::create_hard_link(dir.file("src"), dir.file("work/copy"));
        ScriptedSliceHost host;
        const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
        EXPECT_EQ(runSlice(plan, host, splicer), SliceOutcome::Failed) << c;
        ::setenv("HOME", savedHome.c_str(), 1);
        EXPECT_FALSE(host.saw("purge?")) << c;
        ASSERT_EQ(host.failures.size(), 1u) << c;
        EXPECT_EQ(host.failures[0].second.kind, ErrorKind::Invalid) << c;
        EXPECT_EQ(readWholeFile(dir.file(kept)), "keep") << c;
        EXPECT_TRUE(fs::exists(dir.file("src"))) << c;
    }
}

TEST(SliceRunTest, FailedCopyOfTheSplicerLeavesNoTruncatedProgram)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    writePatternFile(dir.file("Mendrel"), 300000, 9);
    FailingFileOpener broken("work/Mendrel", FailingFileOpener::Fault::WriteDiskFull, 1000);
    ScopedFileOpener injected(broken);
    ScriptedSliceHost host;
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    EXPECT_EQ(runSlice(plan, host, dir.file("Mendrel")), SliceOutcome::Failed);
    EXPECT_FALSE(fs::exists(dir.file("work/Mendrel")));
    EXPECT_FALSE(host.saw("finished"));
}

TEST(SliceRunTest, ChunkFileHoldingMoreThanOneChunkIsOverBuffering)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 4500);
    ScriptedSliceHost host;
    host.onYield = [&dir](int n) {
        if (n == 1) // chunk2 is open and empty now
            std::ofstream(dir.file("work/chunk2"), std::ios::binary) << std::string(2000, 'z');
    };
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Failed);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].first, SliceFailure::OverBuffering);
    EXPECT_EQ(host.failures[0].second.path, dir.file("work/chunk2"));
    EXPECT_FALSE(host.saw("set written"));
    EXPECT_FALSE(fs::exists(dir.file("work/chunk3")));
}

TEST(SliceRunTest, FullDiskAsksUntilDeclinedThenFails)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 4500);
    ScriptedSliceHost host;
    int retries = 0;
    host.onDiskFull = [&retries](const Error&) { return ++retries < 2; };
    FailingFileOpener full("work/chunk3", FailingFileOpener::Fault::WriteDiskFull);
    ScopedFileOpener injected(full);
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Failed);
    EXPECT_EQ(retries, 2);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].first, SliceFailure::DiskFull);
    EXPECT_EQ(host.failures[0].second.path, dir.file("work/chunk3"));
    EXPECT_EQ(host.failures[0].second.kind, ErrorKind::DiskFull);
    EXPECT_FALSE(host.saw("set written"));
}

// Unmounts the small file system before its mount point is removed.
struct Mount
{
    std::string point;
    ~Mount() { ::umount2(point.c_str(), MNT_DETACH); }
};

TEST(SliceRunTest, RetryAfterFreeingSpaceOnARealFullDiskCompletesTheSet)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    TempDir dir;
    fs::create_directory(dir.file("disk"));
    if (::mount("quarvel-test", dir.file("disk").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    Mount mounted{dir.file("disk")};
    writePatternFile(dir.file("src"), 40000);
    fs::create_directory(dir.file("disk/work"));
    fs::create_directory(dir.file("disk/spare"));
    writePatternFile(dir.file("disk/spare/filler"), 40 * 1024, 3);

    ScriptedSliceHost host;
    std::vector<Error> fullDisks;
    host.onDiskFull = [&](const Error& error) {
        fullDisks.push_back(error);
        return fs::remove(dir.file("disk/spare/filler"));
    };
    const SlicePlan plan = planFor(dir.file("src"), dir.file("disk/work"), 10000);
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Finished);
    ASSERT_EQ(fullDisks.size(), 1u);
    EXPECT_EQ(fullDisks[0].kind, ErrorKind::DiskFull);
    EXPECT_TRUE(host.failures.empty());
    expectCompleteSet(plan);
}

TEST(SliceRunTest, SourceGoneBeforeTheRunIsFileNotFound)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    fs::remove(dir.file("src"));
    ScriptedSliceHost host;
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Failed);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].first, SliceFailure::FileNotFound);
    EXPECT_EQ(host.failures[0].second.path, dir.file("src"));
    EXPECT_FALSE(host.saw("started"));
}

TEST(SliceRunTest, WorkingDirectoryThatCannotBeCreatedIsReported)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    ScriptedSliceHost host;
    const SlicePlan plan = planFor(dir.file("src"), dir.file("no/parent"), 1000);
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Failed);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].first, SliceFailure::Other);
    EXPECT_EQ(host.failures[0].second.path, dir.file("no/parent"));
    EXPECT_FALSE(host.failures[0].second.reason.empty());
}

TEST(SliceRunTest, SourceChangedDuringTheRunFailsAndLeavesTheSetUnfinished)
{
    const struct
    {
        const char* label;
        void (*change)(const std::string& path);
    } cases[] = {
        {"appended to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "+"; }},
        {"changed in place",
         [](const std::string& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(10);
             file.put('X');
         }},
    };
    // Without recovery chunks, or with large ones, which a second thread
    // makes from the source beside the copy, reading it to its end.
    const struct
    {
        std::int64_t length;
        std::int64_t size;
        std::optional<RecoveryRequest> recovery;
    } shapes[] = {{3500, 1000, std::nullopt},
                  {3 * 800000, 800000, RecoveryRequest{RecoveryRequest::Kind::Count, 1}}};
    for (const auto& shape : shapes)
        for (const auto& c : cases) {
            SCOPED_TRACE(shape.length);
            TempDir dir;
            writePatternFile(dir.file("src.bin"), shape.length);
            // A file last written long ago, as sources are: a change now shows
            // in its times even on a coarse clock.
            fs::last_write_time(dir.file("src.bin"),
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
            ScriptedSliceHost host;
            host.onYield = [&](int n) {
                if (n == 2)
                    c.change(dir.file("src.bin"));
            };
            SlicePlan plan = planFor(dir.file("src.bin"), dir.file("work"), shape.size);
            if (shape.recovery)
                plan.recovery = layOutRecovery(plan.chunkCount, *shape.recovery).value();
            EXPECT_EQ(runSlice(plan, host, "", KitChoice::Both, {}, 0), SliceOutcome::Failed)
                << c.label;
            ASSERT_EQ(host.failures.size(), 1u) << c.label;
            EXPECT_EQ(host.failures[0].second.reason,
                      "src.bin changed while it was being sliced; the set is incomplete");
            const auto read = readDescriptor(dir.file("work/slice.dat"));
            ASSERT_TRUE(read) << c.label;
            EXPECT_EQ(read.value().chunkCount, 0) << c.label;
            EXPECT_FALSE(checkSet(dir.file("work"), CheckDepth::Lengths)) << c.label;
        }
}

TEST(SliceRunTest, ChunksTakeTheSourcesPermissionBits)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    fs::permissions(dir.file("src"), fs::perms::owner_read | fs::perms::owner_write);
    ScriptedSliceHost host;
    // While chunk2 is written, others can read it no more than the source.
    fs::perms whileWritten = fs::perms::unknown;
    host.onYield = [&](int n) {
        if (n == 1)
            whileWritten = fs::status(dir.file("work/chunk2")).permissions();
    };
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Finished);
    EXPECT_EQ(whileWritten, fs::perms::owner_read | fs::perms::owner_write);
    for (const char* chunk : {"chunk1", "chunk2", "chunk3"})
        EXPECT_EQ(fs::status(dir.file("work/") + chunk).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << chunk;
}

TEST(SliceRunTest, NamesTheRunWritesHeldByNoFileAreRefusedBeforeThePurge)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    fs::create_directories(dir.file("work/chunk9")); // not written for three chunks
    writeTextFile(dir.file("work/taxes-2026.pdf"), "taxes");
    for (const char* taken : {"chunk3", "slice.dat", "Mendrel"}) {
        fs::create_directory(dir.file("work/") + taken);
        ScriptedSliceHost host;
        const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
        EXPECT_EQ(runSlice(plan, host, ""), SliceOutcome::Failed) << taken;
        EXPECT_FALSE(host.saw("purge?")) << taken;
        ASSERT_EQ(host.failures.size(), 1u) << taken;
        EXPECT_EQ(host.failures[0].second.path, dir.file("work/") + taken);
        EXPECT_EQ(readWholeFile(dir.file("work/taxes-2026.pdf")), "taxes");
        fs::remove(dir.file("work/") + taken);
    }
    ScriptedSliceHost host;
    const SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    EXPECT_EQ(runSlice(plan, host, ""), SliceOutcome::Finished);
    EXPECT_TRUE(fs::is_directory(dir.file("work/chunk9")));
}

TEST(SliceRunTest, EmptyWorkingDirectoryIsSaidAsSuch)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    SlicePlan plan = planFor(dir.file("src"), dir.file("work"), 1000);
    plan.workDir.clear();
    ScriptedSliceHost host;
    EXPECT_EQ(runSlice(plan, host, ""), SliceOutcome::Failed);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].second.describe(),
              "no working directory was given; please choose one");
}

} // namespace

namespace {

SlicePlan planWithRecovery(const std::string& source, const std::string& workDir, std::int64_t size,
                           RecoveryRequest request)
{
    SlicePlan plan = planFor(source, workDir, size);
    plan.recovery = layOutRecovery(plan.chunkCount, request).value();
    return plan;
}

TEST(SliceRunTest, RecoveryChunksAreWrittenBeforeTheSetIsCompleteWithProgress)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 10 * 1000 + 321);
    const SlicePlan plan = planWithRecovery(dir.file("src"), dir.file("work"), 1000,
                                            {RecoveryRequest::Kind::Count, 3});
    ScriptedSliceHost host;
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Finished);
    expectCompleteSet(plan);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(fs::file_size(dir.file("work/" + recoveryName(j))), 1000u) << j;
    EXPECT_FALSE(fs::exists(dir.file("work/recovery4")));
    const auto descriptor = readDescriptor(dir.file("work/slice.dat"));
    ASSERT_TRUE(descriptor);
    ASSERT_TRUE(descriptor.value().recovery);
    EXPECT_EQ(descriptor.value().recovery->layout, *plan.recovery);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(dir.file("work/slice.dat"))),
              descriptorLength(plan.chunkCount, plan.recovery));
    // The counter turns to the recovery chunks after the last chunk, and
    // "set written" comes after the last of them.
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back().recovery, 3);
    EXPECT_EQ(host.progress.back().recoveryCount, 3);
    const auto firstRecovery =
        std::find_if(host.progress.begin(), host.progress.end(),
                     [](const SliceProgress& shown) { return shown.recovery > 0; });
    ASSERT_NE(firstRecovery, host.progress.end());
    EXPECT_EQ(firstRecovery->chunk, plan.chunkCount);
    EXPECT_EQ(host.events.end()[-2], "set written");
}

// Held in memory during the copy, or made window by window from the source
// on a second thread beside it, the recovery chunks and the descriptor are
// the same bytes: one code, a short last chunk, chunks of several windows,
// and interleaved groups, also with chunks of several segments whose
// group meets several times in one batch of the digest thread.
TEST(SliceRunTest, RecoveryChunksAreTheSameBytesHoweverTheyAreMade)
{
    const struct
    {
        std::int64_t length;
        std::int64_t size;
        RecoveryRequest request;
    } cases[] = {{10 * 1000 + 321, 1000, {RecoveryRequest::Kind::Count, 3}},
                 {2500, 1000, {RecoveryRequest::Kind::Percent, 50}},
                 {2 * 614400 + 300001, 614400, {RecoveryRequest::Kind::Count, 2}},
                 {300 * 100 + 7, 100, {RecoveryRequest::Kind::Percent, 10}},
                 {250 * 20000 + 1234, 20000, {RecoveryRequest::Kind::Percent, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TempDir dir;
        writePatternFile(dir.file("src"), c.length);
        for (const char* work : {"held", "notHeld"}) {
            const SlicePlan plan =
                planWithRecovery(dir.file("src"), dir.file(work), c.size, c.request);
            ScriptedSliceHost host;
            const std::int64_t memory = std::string(work) == "held" ? kHeldRecoveryMemory : 0;
            ASSERT_EQ(runSlice(plan, host, "", KitChoice::Both, {}, memory),
                      SliceOutcome::Finished);
            expectCompleteSet(plan);
            EXPECT_EQ(host.events.end()[-2], "set written");
        }
        const auto layout = layOutRecovery((c.length + c.size - 1) / c.size, c.request).value();
        for (std::int64_t j = 1; j <= layout.recoveryCount(); ++j) {
            const std::string name = recoveryName(static_cast<int>(j));
            EXPECT_EQ(readWholeFile(dir.file("held/" + name)),
                      readWholeFile(dir.file("notHeld/" + name)))
                << name;
        }
        EXPECT_EQ(readWholeFile(dir.file("held/slice.dat")),
                  readWholeFile(dir.file("notHeld/slice.dat")));
    }
}

// The code held in memory is dropped with the digest thread: nothing of it
// is written.
TEST(SliceRunTest, CancelDuringTheCopyWithRecoveryWritesNoRecoveryChunk)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 4500);
    const SlicePlan plan = planWithRecovery(dir.file("src"), dir.file("work"), 1000,
                                            {RecoveryRequest::Kind::Count, 2});
    ScriptedSliceHost host;
    host.onYield = [&host](int yields) { host.cancelPending = yields == 2; };
    host.cancelAnswers = {true};
    ASSERT_EQ(runSlice(plan, host, ""), SliceOutcome::Cancelled);
    EXPECT_EQ(namesIn(dir.file("work")),
              (std::vector<std::string>{"chunk1", "chunk2", "chunk3", "slice.dat"}));
    EXPECT_EQ(readDescriptor(dir.file("work/slice.dat")).value().chunkCount, 0);
}

TEST(SliceRunTest, CancelWhileRecoveryChunksAreMadeLeavesTheSetUnfinished)
{
    // Written from memory after the copy (three chunks yield once between
    // them; the next yield is the recovery's), or made beside the copy,
    // which is cancelled before its last chunk.
    const struct
    {
        std::int64_t length;
        std::int64_t size;
        RecoveryRequest request;
        std::int64_t memory;
        int cancelAt;
    } cases[] = {{2500, 1000, {RecoveryRequest::Kind::Percent, 50}, kHeldRecoveryMemory, 3},
                 {3 * 800000, 800000, {RecoveryRequest::Kind::Count, 1}, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        TempDir dir;
        writePatternFile(dir.file("src"), c.length);
        const SlicePlan plan =
            planWithRecovery(dir.file("src"), dir.file("work"), c.size, c.request);
        ScriptedSliceHost host;
        host.onYield = [&host, &c](int yields) { host.cancelPending = yields == c.cancelAt; };
        host.cancelAnswers = {true};
        ASSERT_EQ(runSlice(plan, host, "", KitChoice::Both, {}, c.memory), SliceOutcome::Cancelled);
        EXPECT_FALSE(host.saw("set written"));
        EXPECT_EQ(readDescriptor(dir.file("work/slice.dat")).value().chunkCount, 0);
    }
}

// An encoder that waits until the test lets it go on (at most ten seconds,
// so that a fault cannot hang the test).
class GatedAccumulator final : public CodeAccumulator
{
public:
    GatedAccumulator(std::unique_ptr<CodeAccumulator> real, const std::atomic<bool>& open)
        : m_real(std::move(real)), m_open(open)
    {}
    void add(int source, std::span<const std::byte> segment,
             std::span<std::byte* const> outputs) override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_open && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_real->add(source, segment, outputs);
    }

private:
    std::unique_ptr<CodeAccumulator> m_real;
    const std::atomic<bool>& m_open;
};

// Recovery chunks made beside the copy may take longer than the copy: the
// run then shows their progress and takes a cancel instead of hanging. A
// source cut short meanwhile is named as changed, with no Retry offered.
TEST(SliceRunTest, RecoveryStillUnderWayAfterTheCopyShowsProgressAndTakesACancel)
{
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        TempDir dir;
        // Two windows of each chunk: the second is read after the gate opens.
        writePatternFile(dir.file("src"), 3 * 800000);
        fs::last_write_time(dir.file("src"),
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        const SlicePlan plan = planWithRecovery(dir.file("src"), dir.file("work"), 800000,
                                                {RecoveryRequest::Kind::Count, 2});
        std::atomic<bool> open{false};
        const AccumulatorFactory gated = [&open](int k, int m,
                                                 const std::vector<std::uint8_t>& coefficients) {
            return std::make_unique<GatedAccumulator>(portableAccumulator(k, m, coefficients),
                                                      open);
        };
        ScriptedSliceHost host;
        // Three chunks yield twice; later yields are the wait's.
        host.onYield = [&](int yields) {
            if (yields != 4)
                return;
            if (cut)
                fs::resize_file(dir.file("src"), 1000);
            else
                host.cancelPending = true;
            open = true;
        };
        host.cancelAnswers = {true};
        int retries = 0;
        host.onDiskFull = [&retries](const Error&) { return ++retries < 2; };
        ASSERT_EQ(runSlice(plan, host, "", KitChoice::Both, gated, 0),
                  cut ? SliceOutcome::Failed : SliceOutcome::Cancelled);
        EXPECT_FALSE(host.saw("set written"));
        ASSERT_FALSE(host.progress.empty());
        EXPECT_EQ(host.progress.back().recovery, 1);
        EXPECT_EQ(host.progress.back().recoveryCount, 2);
        EXPECT_EQ(readDescriptor(dir.file("work/slice.dat")).value().chunkCount, 0);
        EXPECT_EQ(retries, 0);
        if (cut) {
            ASSERT_EQ(host.failures.size(), 1u);
            EXPECT_EQ(host.failures[0].second.reason,
                      "src changed while it was being sliced; the set is incomplete");
        }
    }
}

// The recovery chunks come from a second read of the source: a change that
// the file's times do not show still fails the run instead of leaving a set
// whose recovery chunks rebuild other bytes.
TEST(SliceRunTest, SourceReadOtherwiseForTheRecoveryChunksFailsTheRun)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    FailingFileOpener changed(dir.file("src"), FailingFileOpener::Fault::SecondReaderSeesAChange);
    ScopedFileOpener injected(changed);
    const SlicePlan plan = planWithRecovery(dir.file("src"), dir.file("work"), 1000,
                                            {RecoveryRequest::Kind::Count, 2});
    ScriptedSliceHost host;
    ASSERT_EQ(runSlice(plan, host, "", KitChoice::Both, {}, 0), SliceOutcome::Failed);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].second.reason,
              "src changed while it was being sliced; the set is incomplete");
    EXPECT_FALSE(host.saw("set written"));
    EXPECT_EQ(readDescriptor(dir.file("work/slice.dat")).value().chunkCount, 0);
}

TEST(SliceRunTest, FullDiskWhileWritingRecoveryIsRetriedThenNamesTheFile)
{
    for (const std::int64_t memory : {kHeldRecoveryMemory, std::int64_t{0}}) {
        SCOPED_TRACE(memory);
        TempDir dir;
        writePatternFile(dir.file("src"), 4500);
        ScriptedSliceHost host;
        int retries = 0;
        host.onDiskFull = [&retries](const Error&) { return ++retries < 2; };
        FailingFileOpener full("work/recovery1", FailingFileOpener::Fault::WriteDiskFull, 300);
        ScopedFileOpener injected(full);
        const SlicePlan plan = planWithRecovery(dir.file("src"), dir.file("work"), 1000,
                                                {RecoveryRequest::Kind::Count, 1});
        ASSERT_EQ(runSlice(plan, host, "", KitChoice::Both, {}, memory), SliceOutcome::Failed);
        EXPECT_EQ(retries, 2);
        ASSERT_EQ(host.failures.size(), 1u);
        EXPECT_EQ(host.failures[0].second.path, dir.file("work/recovery1"));
        EXPECT_FALSE(host.saw("set written"));
    }
}

TEST(SliceRunTest, RecoveryNamesHeldByNoFileAreRefusedBeforeThePurge)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 2500);
    fs::create_directories(dir.file("work/recovery2"));
    const SlicePlan plan = planWithRecovery(dir.file("src"), dir.file("work"), 1000,
                                            {RecoveryRequest::Kind::Count, 2});
    ScriptedSliceHost host;
    EXPECT_EQ(runSlice(plan, host, ""), SliceOutcome::Failed);
    EXPECT_FALSE(host.saw("purge?"));
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].second.path, dir.file("work/recovery2"));
}

} // namespace
