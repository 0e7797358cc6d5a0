/*
 * Drives the file layer against real files and compares what is on disk afterwards with what the
 * calls reported. A BinaryFile has one position that reads, writes and copies move on, so the
 * order of calls matters there; a RecordFile finds its 64-byte records by number, counted from 1,
 * so they can be written in any order. Results are tested for success before their value is taken,
 * and failures are checked for their kind and for the file they name. One test puts a device of
 * its own around the real one to force a failing copy.
 */
#include "core/FileOps.h"
#include "core/platform/posix/PosixError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarvel::core;
using quarvel::test::readWholeFile;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
using quarvel::test::writeTextFile;

namespace {

// Gives a view, not a copy: the text must outlive the span. A temporary made from a literal lives
// to the end of the full expression, which is long enough for write(bytesOf("XY")).
std::span<const std::byte> bytesOf(const std::string& text)
{
    return std::as_bytes(std::span(text));
}

TEST(ErrorTest, MapsErrnoToKindsAndNamesTheFile)
{
    // A used-up quota counts as a full disk, like ENOSPC; EACCES stands for the codes without a
    // kind of their own.
    const struct
    {
        int err;
        ErrorKind kind;
    } cases[] = {{ENOSPC, ErrorKind::DiskFull},
                 {EDQUOT, ErrorKind::DiskFull},
                 {ENOENT, ErrorKind::NotFound},
                 {EACCES, ErrorKind::Other}};
    for (const auto& c : cases) {
        const Error error = quarvel::core::platform::posixError(c.err, "/x/y");
        EXPECT_EQ(error.kind, c.kind) << c.err;
        // The expected text comes from strerror itself, as its wording depends on the system.
        EXPECT_EQ(error.describe(), std::string("/x/y: ") + std::strerror(c.err));
    }
    EXPECT_EQ(Error::invalid("", "bad").describe(), "bad");
}

TEST(BinaryFileTest, UpdateNeitherTruncatesNorAppends)
{
    TempDir dir;
    writeTextFile(dir.file("f"), "abcdef");
    auto file = BinaryFile::openForUpdate(dir.file("f"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file.value().write(bytesOf("XY")));
    EXPECT_EQ(file.value().position(), 2);
    std::array<std::byte, 10> buffer{};
    // Reading and writing share one position, so this starts at 2 and finds only "cdef", although
    // the buffer has room for ten bytes.
    auto got = file.value().read(buffer);
    ASSERT_TRUE(got);
    EXPECT_EQ(got.value(), 4u); // fewer only at the end of the file
    ASSERT_TRUE(file.value().close());
    EXPECT_EQ(readWholeFile(dir.file("f")), "XYcdef");
}

// A reader's length is the one its open saw; a writer's is always asked anew.
TEST(BinaryFileTest, LengthAtOpenStaysWhileCurrentLengthFollowsTheFile)
{
    TempDir dir;
    writeTextFile(dir.file("f"), "abcdef");
    auto reader = BinaryFile::openItself(dir.file("f"));
    auto writer = BinaryFile::openForUpdate(dir.file("f"));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(writer);
    // Opened for update, the file starts at position 0. Without the seek "gh" would replace "ab"
    // and the length would stay 6.
    writer.value().seek(6);
    ASSERT_TRUE(writer.value().write(bytesOf("gh")));
    EXPECT_EQ(reader.value().lengthAtOpen().value(), 6);
    EXPECT_EQ(reader.value().currentLength().value(), 8);
    EXPECT_EQ(writer.value().lengthAtOpen().value(), 8);
}

TEST(BinaryFileTest, OpenForReadingReportsMissingFileAndDirectory)
{
    TempDir dir;
    auto missing = BinaryFile::openForReading(dir.file("none"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
    EXPECT_EQ(missing.error().path, dir.file("none"));
    // A plain read-only open of a directory succeeds on POSIX systems, so this expects more than
    // the system's own refusal.
    EXPECT_FALSE(BinaryFile::openForReading(dir.path()));
}

TEST(BinaryFileTest, CopyFromMovesExactlyCountBytesBetweenPositions)
{
    TempDir dir;
    // An odd length, so it is no multiple of any even block size and the copy has to end on a
    // partial block.
    const long long length = 3 * 1024 * 1024 + 17;
    writePatternFile(dir.file("src"), length);
    writeTextFile(dir.file("dst"), "head");
    auto source = BinaryFile::openForReading(dir.file("src"));
    auto target = BinaryFile::openForUpdate(dir.file("dst"));
    ASSERT_TRUE(source && target);
    // Both files are moved off position 0 first, the source to 5 and the target to 4, behind
    // "head", to show that the copy starts from the positions.
    std::array<std::byte, 5> skip{};
    ASSERT_TRUE(source.value().read(skip));
    target.value().seek(4);
    // In and out: what is still to be copied, 0 after success. The target then stands at 4 +
    // (length - 5) = length - 1.
    std::int64_t count = length - 5;
    ASSERT_TRUE(target.value().copyFrom(source.value(), count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(source.value().position(), length);
    EXPECT_EQ(target.value().position(), length - 1);
    EXPECT_EQ(readWholeFile(dir.file("dst")), "head" + readWholeFile(dir.file("src")).substr(5));
}

// The real file, except that the system's copy fails without saying which side.
class SilentCopyFailure final : public FileDevice
{
public:
    explicit SilentCopyFailure(std::unique_ptr<FileDevice> real) : m_real(std::move(real)) {}
    Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) override
    {
        return m_real->readAt(offset, buffer);
    }
    Result<std::size_t> writeAt(std::int64_t offset, std::span<const std::byte> data) override
    {
        return m_real->writeAt(offset, data);
    }
    // Moves no byte and leaves both files alone, so a caller falling back to readAt and writeAt
    // can go on from the same offsets.
    Result<std::int64_t> copyFrom(FileDevice&, std::int64_t, std::int64_t, std::int64_t) override
    {
        return Error{ErrorKind::Other, "", "Input/output error"};
    }
    Result<std::int64_t> length() override { return m_real->length(); }
    Status sync() override { return m_real->sync(); }
    Status close() override { return m_real->close(); }

private:
    std::unique_ptr<FileDevice> m_real;
};

TEST(BinaryFileTest, KernelCopyFailingOnAnUnknownSideIsRetriedThroughTheBuffer)
{
    TempDir dir;
    writePatternFile(dir.file("src"), 300000);
    auto source = BinaryFile::openForReading(dir.file("src"));
    // Opened below BinaryFile, so that the device can be wrapped before BinaryFile gets it. Update
    // mode creates the missing file.
    auto device = platformFileOpener().open(dir.file("dst"), OpenMode::Update);
    ASSERT_TRUE(source && device);
    // Ownership passes from the result to the wrapper and on to target; device must not be used
    // after this.
    BinaryFile target(std::make_unique<SilentCopyFailure>(std::move(device.value())),
                      dir.file("dst"));
    std::int64_t count = 300000;
    ASSERT_TRUE(target.copyFrom(source.value(), count));
    ASSERT_TRUE(target.close());
    EXPECT_EQ(readWholeFile(dir.file("dst")), readWholeFile(dir.file("src")));
}

TEST(BinaryFileTest, CopyFromAShortSourceFails)
{
    TempDir dir;
    writeTextFile(dir.file("src"), "abc");
    auto source = BinaryFile::openForReading(dir.file("src"));
    auto target = BinaryFile::openForUpdate(dir.file("dst"));
    ASSERT_TRUE(source && target);
    // Two more than the source holds. The three bytes there are copied and stay in the target,
    // count keeps the 2 that are missing, and the error names the source as the side that fell
    // short.
    std::int64_t count = 5;
    const Status status = target.value().copyFrom(source.value(), count);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().path, dir.file("src"));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(readWholeFile(dir.file("dst")), "abc");
}

TEST(BinaryFileTest, WritesOnAFullDeviceAreDiskFullAndCopyKeepsItsCount)
{
    TempDir dir;
    writeTextFile(dir.file("src"), "abc");
    auto source = BinaryFile::openForReading(dir.file("src"));
    // On Linux this device can be opened, but writing to it fails with ENOSPC, so the error has to
    // come from the write itself and not from the open.
    auto full = BinaryFile::openForUpdate("/dev/full");
    ASSERT_TRUE(source && full);
    const Status written = full.value().write(bytesOf("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::DiskFull);
    // Nothing reaches the target, so neither count nor the source's position may move; a caller
    // can then repeat the whole copy from the same state.
    std::int64_t count = 3;
    const Status copied = full.value().copyFrom(source.value(), count);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().kind, ErrorKind::DiskFull);
    EXPECT_EQ(copied.error().path, "/dev/full");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(source.value().position(), 0);
}

TEST(RecordFileTest, WritesWholeLittleEndianRecords)
{
    TempDir dir;
    auto file = RecordFile::openForUpdate(dir.file("r"));
    ASSERT_TRUE(file);
    // Record 2 goes first, past the end of the empty file. Record n starts at (n - 1) * 64, and
    // the gap before it reads as zeros until record 1 is written.
    ASSERT_TRUE(file.value().writeInt32(2, -2));
    ASSERT_TRUE(file.value().writeString(1, "ab"));
    ASSERT_TRUE(file.value().close());
    std::string expected(128, '\0');
    // The literal is split because a and b are hex digits and would be taken into the \x00 escape.
    // The length 4 is given because the zero byte would otherwise end the string.
    expected.replace(0, 4,
                     std::string("\x02\x00"
                                 "ab",
                                 4));
    // -2 in two's complement is 0xFFFFFFFE, lowest byte first.
    expected.replace(64, 4, "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(readWholeFile(dir.file("r")), expected);
}

TEST(RecordFileTest, SixtyTwoByteStringFillsItsRecordAndSixtyThreeIsRefused)
{
    TempDir dir;
    auto file = RecordFile::openForUpdate(dir.file("r"));
    ASSERT_TRUE(file);
    // Two length bytes and 63 characters make 65, one more than a record. The refusal has to come
    // before anything is written: the file is still empty afterwards.
    const Status tooLong = file.value().writeString(1, std::string(63, 'x'));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().kind, ErrorKind::Invalid);
    EXPECT_EQ(fileLength(dir.file("r")).value(), 0);
    ASSERT_TRUE(file.value().writeString(1, std::string(62, 'y')));
    EXPECT_EQ(readWholeFile(dir.file("r")), std::string("\x3E\x00", 2) + std::string(62, 'y'));
    auto back = file.value().readString(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), std::string(62, 'y'));
}

TEST(RecordFileTest, ReadsValuesWithoutPaddingAndRefusesWhatDoesNotFit)
{
    TempDir dir;
    {
        auto file = RecordFile::openForUpdate(dir.file("r"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file.value().writeString(1, "name"));
        for (int record = 2; record <= 5; ++record)
            ASSERT_TRUE(file.value().writeInt32(record, record * 1000));
    }
    // Record 5 starts at 4 * 64 = 256, so 260 keeps its four value bytes and cuts off the padding.
    // The file was closed at the end of the block above.
    ASSERT_EQ(::truncate(dir.file("r").c_str(), 260), 0);
    auto file = RecordFile::openForReading(dir.file("r"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file.value().readString(1).value(), "name");
    EXPECT_EQ(file.value().readInt32(5).value(), 5000);
    EXPECT_EQ(file.value().readInt32(6).error().kind, ErrorKind::Invalid);
    EXPECT_EQ(file.value().readInt32(0).error().kind, ErrorKind::Invalid);

    // The length bytes claim 0x3F = 63 characters, but only 62 fit behind them in a record. The
    // reader must check the stored length rather than follow it into the next record.
    writeTextFile(dir.file("long"), std::string("\x3F\x00", 2) + std::string(62, 'z'));
    auto hostile = RecordFile::openForReading(dir.file("long"));
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile.value().readString(1).error().kind, ErrorKind::Invalid);
}

TEST(DirectoryTest, ListsVisibleOrdinaryFilesSorted)
{
    TempDir dir;
    // Names sort byte by byte, not by number, so chunk10 comes before chunk9.
    for (const char* name : {"b", "a.txt", "chunk10", "chunk9", ".hidden"})
        writeTextFile(dir.file(name), "x");
    std::filesystem::create_directory(dir.file("sub"));
    // Links are judged by what they point to: the one to a file is listed, the one to a directory
    // and the dangling one are not.
    std::filesystem::create_symlink(dir.file("b"), dir.file("linkToFile"));
    std::filesystem::create_symlink(dir.file("sub"), dir.file("linkToDir"));
    std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling"));
    auto files = listOrdinaryFiles(dir.path());
    ASSERT_TRUE(files);
    EXPECT_EQ(files.value(),
              (std::vector<std::string>{"a.txt", "b", "chunk10", "chunk9", "linkToFile"}));
    EXPECT_EQ(listOrdinaryFiles(dir.file("none")).error().kind, ErrorKind::NotFound);
}

TEST(DirectoryTest, FindsNamesIgnoringCaseExactFirst)
{
    TempDir dir;
    for (const char* name : {"chunk3", "slice.dat", "Data", "data", "DATA"})
        writeTextFile(dir.file(name), "x");
    // An exact match wins over the others. "dAtA" has none among Data, data and DATA, and gets the
    // one that sorts first by byte value, so the answer does not hang on the order of the
    // directory. This needs a file system that tells case apart.
    const struct
    {
        const char* asked;
        const char* found;
    } cases[] = {{"Chunk3", "chunk3"}, {"Slice.dat", "slice.dat"},
                 {"data", "data"},     {"dAtA", "DATA"},
                 {"chunk4", ""},       {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(findNameIgnoringCase(dir.path(), c.asked), c.found) << c.asked;
    EXPECT_EQ(pathIgnoringCase(dir.path() + "/", "CHUNK3"), dir.file("chunk3"));
    // Without a match the name is kept as it was asked for.
    EXPECT_EQ(pathIgnoringCase(dir.path(), "Chunk4"), dir.file("Chunk4"));
    EXPECT_EQ(findNameIgnoringCase(dir.file("none"), "x"), "");
}

TEST(DirectoryTest, JoinsWithExactlyOneSeparator)
{
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("/", "b"), "/b");
}

TEST(DirectoryTest, CopyFileReplacesTargetAndKeepsPermissionBits)
{
    TempDir dir;
    writePatternFile(dir.file("Mendrel"), 5000);
    ASSERT_EQ(::chmod(dir.file("Mendrel").c_str(), 0751), 0);
    // Longer than the source, so that a copy which did not cut the old content off would leave a
    // tail of 4000 bytes.
    writePatternFile(dir.file("old"), 9000, 7);
    ASSERT_TRUE(copyFile(dir.file("Mendrel"), dir.file("old")));
    EXPECT_EQ(readWholeFile(dir.file("old")), readWholeFile(dir.file("Mendrel")));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(dir.file("old").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u);

    // Opening the target with truncation would empty the source here, so the copy must be refused
    // before that. The earlier copy in "old" shows that the content is still whole.
    const Status self = copyFile(dir.file("Mendrel"), dir.file("Mendrel"));
    ASSERT_FALSE(self);
    EXPECT_EQ(readWholeFile(dir.file("Mendrel")), readWholeFile(dir.file("old")));
    EXPECT_EQ(copyFile(dir.file("none"), dir.file("x")).error().kind, ErrorKind::NotFound);
}

TEST(DirectoryTest, CreatesAndRemovesNamingTheFile)
{
    TempDir dir;
    ASSERT_TRUE(createDirectory(dir.file("d")));
    EXPECT_TRUE(isDirectory(dir.file("d")));
    EXPECT_FALSE(isOrdinaryFile(dir.file("d")));
    // Only the last part of a path is created; x is missing, so this fails, and the error names
    // the full path asked for.
    EXPECT_EQ(createDirectory(dir.file("x/y")).error().path, dir.file("x/y"));
    writeTextFile(dir.file("f"), "abc");
    EXPECT_EQ(fileLength(dir.file("f")).value(), 3);
    ASSERT_TRUE(removeFile(dir.file("f")));
    EXPECT_EQ(removeFile(dir.file("f")).error().kind, ErrorKind::NotFound);
}

} // namespace
