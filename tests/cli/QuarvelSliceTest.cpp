/*
 * Runs the quarvel program, mostly its slice command, and checks what a user would see: exit
 * status, messages and the files left on disk. Table-driven tests cover sizes that work and
 * requests that are refused; SlicePurge starts from a folder that already holds a file, and
 * SliceRoom from a file system too small for the set. Where a request is refused, the tests check
 * that earlier contents are still there or that no folder was made, since a refusal must come
 * before the purge. Private mounts and a terminal come from unshare and script; tests without the
 * rights they need are skipped.
 */
#include "core/ChunkSet.h"
#include "tests/cli/CaseLabel.h"
#include "tests/cli/QuarvelHome.h"
#include "tests/cli/QuarvelProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

using quarvel::test::readWholeFile;
using quarvel::test::runProgram;
using quarvel::test::runQuarvel;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
using quarvel::test::writeTextFile;
namespace fs = std::filesystem;

namespace {

std::string chunkPath(const std::string& dir, int number)
{
    return dir + "/" + quarvel::core::chunkName(number);
}

struct RoundTripCase
{
    const char* label;
    long long length;
    // Given to --size as typed, so preset names and grouped digits go through quarvel's own
    // parser.
    const char* size;
    // Counts the empty chunk that ends an exact multiple; must be at least 1, since the test reads
    // the last path.
    int chunkCount;
    long long lastChunkLength;
};

class SliceRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// The chunks are joined by cat, not by quarvel splice, so the test proves that slicing alone keeps
// the bytes and adds nothing to them.
TEST_P(SliceRoundTrip, CatOfTheChunksGivesTheOriginal)
{
    const RoundTripCase& c = GetParam();
    const TempDir dir;
    const std::string source = dir.file("Movie.avi");
    const std::string work = dir.file("work");
    writePatternFile(source, c.length);

    const auto sliced = runQuarvel({"slice", source, "--size", c.size, "--dir", work});
    ASSERT_EQ(sliced.exitStatus, 0) << sliced.err;
    // Standard error is no terminal here: no progress line, and success is quiet.
    EXPECT_EQ(sliced.err, "");
    EXPECT_EQ(sliced.out, "");

    // The list is built in number order because cat joins its arguments as given; a sorted listing
    // would put chunk10 before chunk2.
    std::vector<std::string> chunks;
    for (int i = 1; i <= c.chunkCount; ++i)
        chunks.push_back(chunkPath(work, i));
    EXPECT_EQ(fs::file_size(chunks.back()), static_cast<std::uintmax_t>(c.lastChunkLength));
    EXPECT_FALSE(fs::exists(chunkPath(work, c.chunkCount + 1)));
    EXPECT_TRUE(fs::exists(work + "/slice.dat"));
    const auto cat = runProgram("cat", chunks);
    ASSERT_EQ(cat.exitStatus, 0) << cat.err;
    // A plain truth check, because EXPECT_EQ would print megabytes of binary data on a mismatch.
    EXPECT_TRUE(cat.out == readWholeFile(source));
}

// The last length follows from the slice size: 25000 leaves 5000 after two chunks of 10000, and
// 20000 leaves 0, yet a third, empty chunk is written. "1.44mb" is 1457664 bytes, as 3000000 - 2 *
// 1457664 = 84672, and "2.00MB" is 2048000, as 5000000 - 2 * 2048000 = 904000.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SliceRoundTrip,
    testing::Values(RoundTripCase{"Remainder", 25000, "10000", 3, 5000},
                    RoundTripCase{"ExactMultipleEndsInAnEmptyChunk", 20000, "10000", 3, 0},
                    RoundTripCase{"PresetNameInAnyCase", 3000000, "1.44mb", 3, 84672},
                    RoundTripCase{"PresetNameInCapitals", 5000000, "2.00MB", 3, 904000},
                    RoundTripCase{"GroupedDigits", 2500000, "1,000,000", 3, 500000}),
    quarvel::test::CaseLabel());

struct RefusedCase
{
    const char* label;
    const char* source; // created with 25000 bytes when it is "Movie.avi"
    const char* size;
    // 2 when the size itself is invalid, 1 when it is valid but the source is too small or
    // missing.
    int exitStatus;
    const char* message; // "@" stands for the source path
};

class SliceRefused : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(SliceRefused, SaysWhyAndWritesNothing)
{
    const RefusedCase& c = GetParam();
    const TempDir dir;
    writePatternFile(dir.file("Movie.avi"), 25000);
    const std::string source = dir.file(c.source);
    const std::string work = dir.file("work");

    const auto run = runQuarvel({"slice", source, "--size", c.size, "--dir", work});
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    std::string message = c.message;
    if (const auto at = message.find('@'); at != std::string::npos)
        message.replace(at, 1, source);
    // rfind with position 0 can match only at the start, so this is a prefix check; the table may
    // stop short of the full text.
    EXPECT_EQ(run.err.rfind("quarvel: " + message, 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(work));
}

// "14,57664" has the digits of a good size but no group of three after the comma.
// 99999999999999999999 is above 2^64 - 1, about 1.8 * 10^19, so it fits no 64-bit integer. 30000
// and 100431872 are valid sizes, refused only because the source has 25000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Requests, SliceRefused,
    testing::Values(
        RefusedCase{"NotANumber", "Movie.avi", "abc", 2, "slice: invalid slice size 'abc'"},
        RefusedCase{"BadGrouping", "Movie.avi", "14,57664", 2,
                    "slice: invalid slice size '14,57664'"},
        RefusedCase{"Negative", "Movie.avi", "-5", 2, "slice: invalid slice size '-5'"},
        RefusedCase{"BeyondSixtyFourBits", "Movie.avi", "99999999999999999999", 2,
                    "slice: invalid slice size"},
        RefusedCase{"Zero", "Movie.avi", "0", 2,
                    "slice: invalid slice size '0': the slice size must be at least 1 byte"},
        RefusedCase{"BiggerThanTheFile", "Movie.avi", "30000", 1,
                    "the slice size 30000 is bigger than @ (25000 bytes)\n"},
        RefusedCase{"PresetBiggerThanTheFile", "Movie.avi", "100Mb ZIP", 1,
                    "the slice size 100431872 is bigger than @ (25000 bytes)\n"},
        RefusedCase{"MissingSource", "Absent.avi", "10000", 1, "cannot slice @: no such file"}),
    quarvel::test::CaseLabel());

// A working directory that already holds a file, and a source beside it.
class SlicePurge : public testing::Test
{
protected:
    void SetUp() override
    {
        writePatternFile(m_source, 25000);
        fs::create_directory(m_work);
        writeTextFile(m_old, "keep me");
    }

    // Purged files go to this home's Trash, on the same file system.
    const quarvel::test::QuarvelHome m_home;
    // m_dir must stay ahead of the paths, and m_work ahead of m_old: members are initialised in
    // the order they are declared.
    const TempDir m_dir;
    const std::string m_source = m_dir.file("Movie.avi");
    const std::string m_work = m_dir.file("work");
    const std::string m_old = m_work + "/old.txt";
};

TEST_F(SlicePurge, WithoutYesAndWithoutATerminalNothingIsTouched)
{
    // A relative folder is named as the absolute one the run would purge.
    writeTextFile(m_work + "/second.txt", "keep me too");
    const auto run =
        m_home.run({"slice", m_source, "--size", "10000", "--dir", "work"}, {}, m_dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "quarvel: " + m_work +
                           " already holds 2 files; give --yes to move them to the Trash\n");
    EXPECT_EQ(readWholeFile(m_old), "keep me");
    EXPECT_FALSE(fs::exists(chunkPath(m_work, 1)));
    EXPECT_FALSE(fs::exists(m_work + "/slice.dat"));
}

// Hidden scratch that no set in the folder claims may be the user's: it
// goes to the Trash with the rest.
TEST_F(SlicePurge, YesMovesTheOldFilesToTheTrashAndSlices)
{
    writeTextFile(m_work + "/.Movie.avi.part0", std::string(3000, 'p'));
    const auto run = m_home.run({"slice", m_source, "--size", "10000", "--dir", m_work, "--yes"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_FALSE(fs::exists(m_old));
    EXPECT_FALSE(fs::exists(m_work + "/.Movie.avi.part0"));
    EXPECT_EQ(readWholeFile(m_home.trashedFile("old.txt")), "keep me");
    EXPECT_EQ(fs::file_size(m_home.trashedFile(".Movie.avi.part0")), 3000u);
    EXPECT_EQ(fs::file_size(chunkPath(m_work, 3)), 5000u);
}

// A trash folder that someone else owns is never handed the user's files.
TEST_F(SlicePurge, TrashOwnedBySomeoneElseIsNotUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give the trash folder another owner";
    // trashedFile names a file in the files folder, so two steps up is the trash folder itself;
    // "x" need not exist.
    const fs::path trash = fs::path(m_home.trashedFile("x")).parent_path().parent_path();
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    for (const fs::path& folder : {trash, trash / "files", trash / "info"})
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    const auto run = m_home.run({"slice", m_source, "--size", "10000", "--dir", m_work, "--yes"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The purge still succeeds and old.txt leaves the working directory, but it must not turn up
    // in the foreign trash.
    EXPECT_FALSE(fs::exists(m_old));
    EXPECT_FALSE(fs::exists(m_home.trashedFile("old.txt")));
}

TEST_F(SlicePurge, NameTheRunWritesHeldByAFolderIsRefusedBeforeThePurge)
{
    // 25000 bytes at 10000 need chunk1 to chunk3, so this folder sits on a name the run must
    // write.
    fs::create_directory(m_work + "/chunk3");
    const auto run = m_home.run({"slice", m_source, "--size", "10000", "--dir", m_work, "--yes"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.rfind("quarvel: " + m_work + "/chunk3: the chunk set needs this name", 0), 0u)
        << run.err;
    EXPECT_EQ(readWholeFile(m_old), "keep me");
    EXPECT_FALSE(fs::exists(chunkPath(m_work, 1)));
}

TEST_F(SlicePurge, DirThatNamesAFileOrTheHomeFolderIsTakenAsMeant)
{
    const auto onFile = m_home.run({"slice", m_source, "--size", "10000", "--dir", m_old});
    EXPECT_EQ(onFile.exitStatus, 1);
    EXPECT_EQ(onFile.err, "quarvel: " + m_old +
                              ": this is a file, not a folder; the working directory must be a "
                              "folder\n");
    EXPECT_EQ(readWholeFile(m_old), "keep me");

    const std::string home = m_dir.file("home");
    fs::create_directory(home);
    // No shell is involved, so quarvel itself must expand "~", here to the HOME given in the
    // environment.
    const auto tilde = m_home.run({"slice", m_source, "--size", "10000", "--dir=~/set"},
                                  {"HOME=" + home}, m_dir.path());
    EXPECT_EQ(tilde.exitStatus, 0) << tilde.err;
    EXPECT_EQ(fs::file_size(chunkPath(home + "/set", 3)), 5000u);
    // The run starts in m_dir, so an unexpanded "~" would show up as a folder of that name here.
    EXPECT_FALSE(fs::exists(m_dir.file("~")));
}

TEST_F(SlicePurge, SourceInsideTheWorkingDirectoryIsRefusedBeforeAnyDeletion)
{
    const std::string inside = m_work + "/Movie.avi";
    fs::copy_file(m_source, inside);
    // The trailing slash gives the folder a spelling that differs from the source's parent path;
    // the check must see them as one folder.
    const auto run =
        runQuarvel({"slice", inside, "--size", "10000", "--dir", m_work + "/", "--yes"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("the file lies in that directory"), std::string::npos) << run.err;
    EXPECT_TRUE(readWholeFile(inside) == readWholeFile(m_source));
    EXPECT_EQ(readWholeFile(m_old), "keep me");
    EXPECT_FALSE(fs::exists(chunkPath(m_work, 1)));
}

TEST(SliceSplicerCopy, MendrelBesideTheProgramTravelsWithTheChunks)
{
    const TempDir dir;
    const std::string bin = dir.file("bin");
    fs::create_directory(bin);
    const std::string program = quarvel::test::copyQuarvelInto(bin);
    writeTextFile(bin + "/Mendrel", "#!/bin/sh\n");
    fs::permissions(bin + "/Mendrel", fs::perms::owner_all);
    writePatternFile(dir.file("Movie.avi"), 25000);

    const std::string work = dir.file("work");
    const auto run =
        runProgram(program, {"slice", dir.file("Movie.avi"), "--size", "10000", "--dir", work});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readWholeFile(work + "/Mendrel"), "#!/bin/sh\n");
    EXPECT_NE(fs::status(work + "/Mendrel").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// The set carries Mendrel.exe: a name Windows refuses is refused with the
// safe name to give, and with --name the set rebuilds under that name.
TEST(SliceWindowsNames, RefusedNameIsSlicedUnderTheSafeNameGiven)
{
    const TempDir dir;
    const std::string source = dir.file("what?.txt");
    writePatternFile(source, 25000);
    const std::string work = dir.file("work");
    const auto refused = runQuarvel({"slice", source, "--size", "10000", "--dir", work});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find("give --name 'what_.txt'"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(work));

    const auto sliced =
        runQuarvel({"slice", source, "--size", "10000", "--dir", work, "--name", "what_.txt"});
    ASSERT_EQ(sliced.exitStatus, 0) << sliced.err;
    // Splice takes the name recorded in the set, so the result is what_.txt and not the source's
    // own name.
    const auto spliced = runQuarvel({"splice", work});
    ASSERT_EQ(spliced.exitStatus, 0) << spliced.err;
    EXPECT_TRUE(readWholeFile(work + "/what_.txt") == readWholeFile(source));
}

// A name that no reader takes back (a byte of an old archive that is
// neither UTF-8 nor Windows-1252 text) is refused with a safe name to give,
// whether or not Windows rules apply.
TEST(SliceReadersNames, NameTheReadersRefuseIsSlicedUnderTheSafeNameGiven)
{
    // Windows-1252 leaves these five bytes undefined, and in UTF-8 each is a continuation byte
    // that cannot stand alone after "Old".
    for (const char* byte : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"}) {
        const TempDir dir;
        const std::string source = dir.file(std::string("Old") + byte + ".zip");
        writePatternFile(source, 2500);
        const std::string work = dir.file("work");
        const auto refused = runQuarvel({"slice", source, "--size", "1000", "--dir", work});
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_NE(refused.err.find("holds a control character; give --name 'Old_.zip'"),
                  std::string::npos)
            << refused.err;
        EXPECT_FALSE(fs::exists(work));
        ASSERT_EQ(
            runQuarvel({"slice", source, "--size", "1000", "--dir", work, "--name", "Old_.zip"})
                .exitStatus,
            0);
        EXPECT_EQ(runQuarvel({"splice", work}).exitStatus, 0);
        EXPECT_TRUE(readWholeFile(work + "/Old_.zip") == readWholeFile(source));
    }
}

// While one run writes a folder, another slice, splice or repair of it
// waits a moment, then says so and touches nothing.
TEST(SliceFolderLock, ASecondRunIntoABusyFolderIsRefused)
{
    const TempDir dir;
    writePatternFile(dir.file("Movie.avi"), 2500);
    const std::string work = dir.file("work");
    ASSERT_EQ(
        runQuarvel({"slice", dir.file("Movie.avi"), "--size", "1000", "--dir", work}).exitStatus,
        0);
    writeTextFile(work + "/old.txt", "keep");
    // A flock belongs to the open file description, so this lock also holds against quarvel's own
    // open of the same folder in another process. It goes away with close.
    const int held = ::open(work.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Slicing 2500 bytes at 500 would give chunk4, which the first run at 1000 did not, and splice
    // would write Movie.avi; the checks at the end look for both. With --yes the slice cannot stop
    // at the question about old files instead.
    const std::vector<std::string> commands[] = {
        {"slice", dir.file("Movie.avi"), "--size", "500", "--dir", work, "--yes"},
        {"splice", work},
        {"repair", work}};
    for (const auto& command : commands) {
        const auto run = runQuarvel(command);
        EXPECT_EQ(run.exitStatus, 1) << command.front();
        EXPECT_NE(run.err.find("another Quarvel run is writing " + work), std::string::npos)
            << command.front() << ": " << run.err;
    }
    ::close(held);
    EXPECT_EQ(readWholeFile(work + "/old.txt"), "keep");
    EXPECT_FALSE(fs::exists(work + "/chunk4"));
    EXPECT_FALSE(fs::exists(work + "/Movie.avi"));
}

// A file system of 1 MiB of its own (a tmpfs in a private mount namespace,
// where the system allows one), holding work/old.bin of 200 KiB, with
// quarvel run inside it; the listings of its top and of the folder follow
// the run's output. A refused slice leaves no trash on it.
class SliceRoom : public testing::Test
{
protected:
    void SetUp() override
    {
        // -r maps the user to root in a new user namespace, which lets an ordinary user mount; -m
        // keeps the mount private. Running true only tests whether the system allows it.
        if (runProgram("unshare", {"-rm", "true"}).exitStatus != 0)
            GTEST_SKIP() << "no private mount namespace here for a small file system";
        fs::create_directory(m_disk);
        // Away from the build's Mendrel, whose copies would not fit.
        fs::create_directory(m_dir.file("bin"));
        quarvel::test::copyQuarvelInto(m_dir.file("bin"));
    }

    // The shell gets the paths as $1, $2 and $3, with the extra "sh" as $0, so they need no
    // escaping inside the script. The slice's status is echoed because the listings after it
    // decide the exit status of the shell. The mount ends with the namespace, so the disk has to
    // be listed within the script.
    quarvel::test::ProcessResult sliceInside(long long sourceLength)
    {
        writePatternFile(m_source, sourceLength);
        const std::string script = "mount -t tmpfs -o size=1m none \"$1\" && mkdir \"$1/work\" && "
                                   "head -c 204800 /dev/zero > \"$1/work/old.bin\" && "
                                   "\"$2\" slice \"$3\" --size 100000 --dir \"$1/work\" --yes; "
                                   "echo \"status $?\"; ls -A \"$1\"; ls \"$1/work\"";
        return runProgram("unshare",
                          {"-rm", "sh", "-c", script, "sh", m_disk, m_program, m_source});
    }

    const TempDir m_dir;
    const std::string m_disk = m_dir.file("disk");
    const std::string m_source = m_dir.file("Movie.avi");
    // copyQuarvelInto keeps the file name of the build's program, so this path holds only while
    // that name is quarvel.
    const std::string m_program = m_dir.file("bin/quarvel");
};

TEST_F(SliceRoom, TooLittleRoomIsRefusedBeforeThePurge)
{
    // 1 MiB is 1048576 bytes, so 1500000 would not fit even on an empty disk.
    const auto run = sliceInside(1500000);
    EXPECT_NE(run.err.find("quarvel: not enough room in " + m_disk + "/work: the chunk set needs "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(" bytes are free\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "status 1\nwork\nold.bin\n");
}

// The purge moves old.bin into the medium's trash, on the same small disk:
// it frees nothing, so the room it holds is not counted as free.
TEST_F(SliceRoom, RoomHeldByTheTrashIsNotCountedAsFreed)
{
    // 900000 bytes would fit the empty disk of 1048576, but not the 1048576 - 204800 = 843776 that
    // old.bin leaves.
    const auto run = sliceInside(900000);
    EXPECT_NE(run.err.find("quarvel: not enough room in " + m_disk + "/work"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "status 1\nwork\nold.bin\n");
}

// On a medium whose top every user may write, another user has made this
// user's folder in the shared ".Trash": the purge passes it over for the
// medium's ".Trash-UID", closed to everyone else.
TEST(SliceOnASharedMedium, TheTrashFolderOfAnotherUserIsPassedOver)
{
    // There is no -r here: real root is needed, because chown to another user fails in a namespace
    // that maps only one.
    if (geteuid() != 0 || runProgram("unshare", {"-m", "true"}).exitStatus != 0)
        GTEST_SKIP() << "giving a folder another owner on a file system of its own needs root";
    const TempDir dir;
    fs::create_directory(dir.file("disk"));
    writePatternFile(dir.file("Movie.avi"), 25000);
    // The user is root, so its folders are .Trash/0 and .Trash-0. Mode 1777 makes .Trash sticky
    // and writable by everyone, as a shared trash has to be, so only the owner of its subfolder is
    // wrong.
    const std::string script =
        "mount -t tmpfs none \"$1\" && mkdir -m 1777 \"$1/.Trash\" && "
        "mkdir -m 700 \"$1/.Trash/0\" && chown 65534 \"$1/.Trash/0\" && mkdir \"$1/work\" && "
        "echo old > \"$1/work/old.txt\" && "
        "\"$2\" slice \"$3\" --size 10000 --dir \"$1/work\" --yes; echo \"status $?\"; "
        "ls -A \"$1/.Trash/0\"; ls \"$1/.Trash-0/files\"; stat -c %a \"$1/.Trash-0\"";
    const auto run =
        runProgram("unshare", {"-m", "sh", "-c", script, "sh", dir.file("disk"),
                               quarvel::test::quarvelProgram(), dir.file("Movie.avi")});
    // Listing .Trash/0 prints nothing, so old.txt, right after the status, comes from
    // .Trash-0/files; 700 is the mode of .Trash-0.
    EXPECT_EQ(run.out, "status 0\nold.txt\n700\n") << run.err;
}

TEST(SliceOnATerminal, TheLastLineNamesTheFolder)
{
    const TempDir dir;
    writePatternFile(dir.file("Movie.avi"), 25000);
    // script hands the command to a shell, so the paths are put in single quotes and must not
    // contain one.
    const std::string command = "'" + quarvel::test::quarvelProgram() + "' slice '" +
                                dir.file("Movie.avi") + "' --size 10000 --dir '" +
                                dir.file("work") + "'";
    // script gives quarvel a terminal and copies what it shows.
    const auto run = runProgram("script", {"-qec", command, "/dev/null"});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    // The terminal turns the newline into a carriage return and a newline, hence "\r\n".
    EXPECT_NE(run.out.find("3 chunks and slice.dat are in " + dir.file("work") + "\r\n"),
              std::string::npos)
        << run.out;
}

} // namespace
