/*
 * Checks how a chunk set's descriptor is written, read back and refused, along with the rules for
 * the names it holds. The helpers build matching header values, digests and recovery data from a
 * length and a slice size, and DescriptorWriter turns them into a file: writeHeader first,
 * complete afterwards. Many tests then change or cut single bytes of that file and expect
 * readDescriptor to refuse it, often with an exact reason. The offsets used follow from records of
 * 64 bytes: five plain ones, the extension, the whole digest, the table of chunk digests and an
 * optional recovery block.
 */
#include "core/ChunkSet.h"
#include "core/DescriptorExtension.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quarvel::core;
using quarvel::test::hostileDescriptors;
using quarvel::test::RawDescriptor;
using quarvel::test::readWholeFile;
using quarvel::test::TempDir;
using quarvel::test::writeRawDescriptor;

namespace {

// Overwrites the file's bytes from offset on, as damage on the way would.
void overwrite(const std::string& path, std::size_t offset, const std::string& bytes)
{
    // The offset must lie within the file, as replace throws beyond its end. The length stays the
    // same as long as the new bytes end inside the file, so nothing behind them moves.
    std::string content = readWholeFile(path);
    content.replace(offset, bytes.size(), bytes);
    quarvel::test::writeTextFile(path, content);
}

TEST(ChunkSetTest, ChunkNamesAreLowerCaseDecimal)
{
    EXPECT_EQ(chunkName(1), "chunk1");
    EXPECT_EQ(chunkName(32766), "chunk32766");
}

// Only the spelling the writers use is read as a number.
TEST(ChunkSetTest, NumberInNameReadsTheWritersSpellingOnly)
{
    // Zero means that the name carries no number, which is why chunk0 cannot count as a chunk. The
    // last case has 20 digits, more than 64 bits can hold, and must give 0 and not a wrapped
    // value.
    const struct
    {
        const char* name;
        std::int64_t number;
    } cases[] = {{"chunk1", 1},  {"chunk32766", 32766}, {"recovery3", 0},
                 {"chunk", 0},   {"chunk01", 0},        {"chunk0", 0},
                 {"chunk-1", 0}, {"chunk+1", 0},        {"chunk1x", 0},
                 {"Chunk1", 0},  {"chunk 1", 0},        {"chunk99999999999999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(numberInName(kChunkPrefix, c.name), c.number) << c.name;
    EXPECT_EQ(numberInName(kRecoveryPrefix, "recovery12"), 12);
}

TEST(ChunkSetTest, RecordNameEncodingRoundTrips)
{
    // Each name is UTF-8 and stands beside the bytes its record holds. Windows-1252 is used where
    // it can express the name, so the two bytes C3 A9 become the single byte E9; otherwise the
    // UTF-8 bytes stay as they are. Decoding has to tell the two forms apart from the bytes alone.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Movie.avi", "Movie.avi"},
        {"Caf\xC3\xA9.txt", "Caf\xE9.txt"}, // Latin-1 range
        {"\xE2\x82\xAC"
         "uro \xC5\x93",
         "\x80uro \x9C"},                 // euro, oe: the 0x80-0x9F block
        {"\xCE\xA9mega", "\xCE\xA9mega"}, // no place in 1252: UTF-8
        // Its 1252 bytes would read back as UTF-8 "é": stays UTF-8.
        {"\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeRecordName(c.name), c.bytes) << c.name;
        EXPECT_EQ(decodeRecordName(c.bytes), c.name) << c.name;
    }
    // Bytes that a 1252 writer leaves unassigned still decode to something.
    EXPECT_EQ(decodeRecordName("a\x81"), "a\xC2\x81");
    // A lenient UTF-8 decoder would turn these two bytes into a slash and so bring a path
    // separator into a name. Read as 1252 they are two harmless letters and signs, each two bytes
    // long in UTF-8.
    EXPECT_EQ(decodeRecordName("\xC0\xAF"), "\xC3\x80\xC2\xAF"); // overlong: not UTF-8
}

TEST(ChunkSetTest, BareNameCheckRefusesPathsAndDrives)
{
    // Besides paths and drives, the list holds control characters, a hidden file, marks that
    // change the direction of text, and names that belong to the set's own files in whatever case.
    // The name with a NUL needs its length given, or the string would end after the a.
    const std::string refused[] = {"",
                                   ".",
                                   "..",
                                   "../x",
                                   "/etc/x",
                                   "a\\b",
                                   "c:",
                                   "C:x",
                                   std::string("a\0b", 3),
                                   "esc\x1b[2Jape",
                                   "tab\tname",
                                   "del\x7f",
                                   ".profile",
                                   "c1\xC2\x85name",
                                   "\xE2\x80\xAEgpj.exe",
                                   "isolate\xE2\x81\xA6x",
                                   "chunk1",
                                   "Chunk12",
                                   "SLICE.DAT",
                                   "mendrel",
                                   "Mendrel.EXE",
                                   "links.htm",
                                   "recovery1",
                                   "RECOVERY204"};
    // The second argument is the descriptor the name came from; the error must carry that path and
    // not the refused name.
    for (const std::string& name : refused) {
        const Status status = checkBareName(name, "/d/slice.dat");
        ASSERT_FALSE(status) << name;
        EXPECT_EQ(status.error().kind, ErrorKind::Invalid);
        EXPECT_EQ(status.error().path, "/d/slice.dat");
    }
    // Near misses that must stay allowed: a colon is refused only after a single leading letter,
    // and chunk or recovery only when nothing but a number follows.
    for (const char* name : {"a", "ab:c", "1:x", "my file.txt", "chunk", "chunk1a", "Mendrel2",
                             "caf\xC3\xA9", "recovery", "recovery-1", "recovery2.txt"})
        EXPECT_TRUE(checkBareName(name, "d")) << name;
}

// Derives the count and the rest from the two sizes, so the values agree with each other: 25000 at
// 10000 gives 3 chunks, the last of 5000. An exact multiple gets a last chunk of length 0, as
// 20000 at 10000 gives 3 chunks too. sliceSize must not be 0.
Descriptor header(const std::string& name, std::int64_t length, std::int64_t sliceSize)
{
    Descriptor values;
    values.name = name;
    values.length = length;
    values.sliceSize = sliceSize;
    values.chunkCount = length / sliceSize + 1;
    values.lastChunkLength = length % sliceSize;
    return values;
}

// Distinct digests that tell one chunk's place from another's.
SetDigests digestsFor(std::int64_t chunkCount)
{
    SetDigests digests;
    digests.whole.fill(std::byte{0xAA});
    for (std::int64_t i = 0; i < chunkCount; ++i) {
        Digest128 digest{};
        // Bytes 0 and 15 together hold the index. With byte 0 alone, chunks at index 0 and 256 of
        // the 500-chunk sets would share a digest, and a mix-up between them would go unseen.
        digest[0] = static_cast<std::byte>(i);
        digest[15] = static_cast<std::byte>(i >> 8);
        digests.chunks.push_back(digest);
    }
    return digests;
}

// A failed ASSERT here leaves this helper and not the test that called it: the test is marked as
// failed but carries on with whatever file exists.
void writeDescriptor(const std::string& path, const Descriptor& values,
                     const std::optional<RecoveryChunks>& recovery = std::nullopt)
{
    auto writer = DescriptorWriter::create(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value().writeHeader(values));
    ASSERT_TRUE(writer.value().complete(digestsFor(values.chunkCount), recovery));
}

TEST(ChunkSetTest, DescriptorIsWrittenHeaderFirstAndReadBack)
{
    TempDir dir;
    const std::string path = dir.file(kDescriptorName);
    auto writer = DescriptorWriter::create(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value().writeHeader(header("Caf\xC3\xA9", 25000, 10000)));
    EXPECT_EQ(readWholeFile(path).size(), 6 * 64u);
    // A count of 0 marks a slice that has not finished. The header goes out without the real
    // count, and complete fills it in, so an interrupted slice cannot be taken for a whole set.
    EXPECT_EQ(readDescriptor(path).value().chunkCount, 0); // record 3 not yet written
    EXPECT_FALSE(readDescriptor(path).value().digests);
    ASSERT_TRUE(writer.value().complete(digestsFor(3)));

    // The five records are byte for byte what every reader knows.
    const std::string bytes = readWholeFile(path);
    // The name is given in its stored form, one byte E9, since this helper writes raw records.
    // They serve as the reference for the first 320 bytes.
    writeRawDescriptor(dir.file("plain"), {"Caf\xE9", 25000, 3, 10000, 5000});
    EXPECT_EQ(bytes.substr(0, 320), readWholeFile(dir.file("plain")));
    // Three chunk digests take 48 bytes, yet the file ends on a full record of 64.
    EXPECT_EQ(bytes.size(), 8 * 64u); // extension, whole digest, three chunk digests
    auto descriptor = readDescriptor(path);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor.value().name, "Caf\xC3\xA9");
    EXPECT_EQ(descriptor.value().length, 25000);
    EXPECT_EQ(descriptor.value().chunkCount, 3);
    EXPECT_EQ(descriptor.value().sliceSize, 10000);
    EXPECT_EQ(descriptor.value().lastChunkLength, 5000);
    ASSERT_TRUE(descriptor.value().digests);
    EXPECT_EQ(descriptor.value().digests->whole, digestsFor(3).whole);
    EXPECT_EQ(descriptor.value().digests->chunks, digestsFor(3).chunks);
    EXPECT_TRUE(checkRebuildable(descriptor.value(), path));
}

TEST(ChunkSetTest, LengthsOf2GiBAndMoreLiveInTheExtension)
{
    // A plain record holds a signed 32-bit value, whose largest is one less than 2 GiB. Length and
    // slice size therefore become -1 and their real values stand in the extension. The rest, 1 GiB
    // + 7, is 0x40000007 and still fits, stored with its lowest byte first.
    TempDir dir;
    const std::string path = dir.file(kDescriptorName);
    const std::int64_t gib = std::int64_t{1} << 30;
    writeDescriptor(path, header("big.iso", 5 * gib + 7, 2 * gib));
    const std::string bytes = readWholeFile(path);
    const std::string minusOne("\xFF\xFF\xFF\xFF", 4);
    EXPECT_EQ(bytes.substr(64, 4), minusOne);                        // L
    EXPECT_EQ(bytes.substr(128, 4), std::string("\x03\0\0\0", 4));   // N
    EXPECT_EQ(bytes.substr(192, 4), minusOne);                       // S
    EXPECT_EQ(bytes.substr(256, 4), std::string("\x07\0\0\x40", 4)); // R fits
    auto descriptor = readDescriptor(path);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor.value().length, 5 * gib + 7);
    EXPECT_EQ(descriptor.value().sliceSize, 2 * gib);
    EXPECT_EQ(descriptor.value().lastChunkLength, gib + 7);
    EXPECT_TRUE(checkRebuildable(descriptor.value(), path));
    // Chunk 2 of 3 is not the last, so it must have the full slice size.
    EXPECT_EQ(expectedChunkLength(descriptor.value(), 2), 2 * gib);

    // Without the extension, the -1 records are refused as before.
    ASSERT_EQ(::truncate(path.c_str(), 320), 0);
    // With the file cut to its five records nothing explains the -1 values any more, so they are
    // plain negative lengths.
    EXPECT_EQ(readDescriptor(path).error().kind, ErrorKind::Invalid);
}

TEST(ChunkSetTest, ExtensionIsCheckedAgainstTheRecords)
{
    // Offsets: record 2 at 64, record 6 at 320 (values from 336: L, S, R, N).
    const struct
    {
        // The set has 2500 bytes in slices of 1000. Writing 01 over the lowest byte of the length
        // turns 0x09C4 into 0x0901, or 2305, against 2500 in record 2. Byte 343 is the highest of
        // the same value, so 80 there makes it negative.
        const char* label;
        std::size_t offset;
        std::string bytes;
    } cases[] = {
        {"length disagrees", 336, std::string("\x01", 1)},
        {"negative length", 343, std::string("\x80", 1)},
        {"record -1 where the value fits", 64, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"chunk count disagrees", 360, std::string("\x04", 1)},
        {"slice size disagrees", 344, std::string("\x00\x01", 2)},
        // Longer than five records, so it carries an extension: one that
        // cannot be read is damage, never a set without digests.
        {"unknown version", 328, std::string("\x02", 1)},
        {"unknown digest algorithm", 330, std::string("\x09", 1)},
        {"damaged marker", 323, std::string("M", 1)},
    };
    // A new directory and descriptor for each case, so that damage from one cannot cause the
    // refusal expected of another.
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file(kDescriptorName);
        writeDescriptor(path, header("f", 2500, 1000));
        overwrite(path, c.offset, c.bytes);
        auto read = readDescriptor(path);
        ASSERT_FALSE(read) << c.label;
        EXPECT_EQ(read.error().kind, ErrorKind::Invalid) << c.label;
    }
    // Digests cut short; an unfinished slice needs none.
    TempDir dir;
    const std::string path = dir.file(kDescriptorName);
    writeDescriptor(path, header("f", 2500, 1000));
    // The chunk digests start at 7 x 64 and take 3 x 16 bytes; the cut removes the last byte of
    // the last one.
    ASSERT_EQ(::truncate(path.c_str(), 7 * 64 + 3 * 16 - 1), 0);
    EXPECT_EQ(readDescriptor(path).error().reason, "the digests of its 3 chunks are cut short");
    std::string bytes = readWholeFile(path);
    // Setting record 3 to 0 turns the same cut file into an unfinished slice. Reading it now
    // succeeds in spite of the missing byte, and checkRebuildable is the one to refuse it.
    bytes.replace(128, 4, std::string(4, '\0'));
    quarvel::test::writeTextFile(path, bytes);
    EXPECT_EQ(checkRebuildable(readDescriptor(path).value(), path).error().reason,
              "the slice of f did not finish");
}

// 500 chunks of 1000 bytes at 10 %: three groups, 51 recovery chunks.
RecoveryChunks recoveryFor(std::int64_t chunkCount, std::int64_t sliceSize)
{
    RecoveryChunks recovery;
    recovery.layout = layOutRecovery(chunkCount, {RecoveryRequest::Kind::Percent, 10}).value();
    recovery.length = sliceSize;
    for (std::int64_t j = 0; j < recovery.layout.recoveryCount(); ++j) {
        Digest128 digest{};
        // Byte 1 is never set in the chunk digests above, so no recovery digest equals one of
        // them. The number j + 1 fits one byte up to 255 recovery chunks; 51 are used here.
        digest[1] = static_cast<std::byte>(j + 1);
        recovery.digests.push_back(digest);
    }
    return recovery;
}

void writeWithRecovery(const std::string& path, const Descriptor& values)
{
    writeDescriptor(path, values, recoveryFor(values.chunkCount, values.sliceSize));
}

TEST(ChunkSetTest, RecoveryBlockFollowsTheDigestTableAndIsReadBack)
{
    TempDir dir;
    const std::string path = dir.file(kDescriptorName);
    const Descriptor values = header("f", 499500, 1000); // 500 chunks
    writeWithRecovery(path, values);
    const RecoveryChunks written = recoveryFor(500, 1000);
    ASSERT_EQ(written.layout.groups(), 3);
    // 125 records of digests after record 7; 32 + 3 + 51 x 16 bytes in 14 records.
    EXPECT_EQ(readWholeFile(path).size(), (7 + 125 + 14) * 64u);
    // The computed length must match the real file both with and without a recovery block, padding
    // to whole records included.
    EXPECT_EQ(descriptorLength(500, written.layout), std::int64_t(readWholeFile(path).size()));
    EXPECT_EQ(descriptorLength(500), (7 + 125) * 64);
    auto descriptor = readDescriptor(path);
    ASSERT_TRUE(descriptor) << descriptor.error().reason;
    ASSERT_TRUE(descriptor.value().recovery);
    EXPECT_EQ(descriptor.value().recovery->layout, written.layout);
    EXPECT_EQ(descriptor.value().recovery->length, 1000);
    EXPECT_EQ(descriptor.value().recovery->digests, written.digests);
    EXPECT_EQ(descriptor.value().digests->chunks, digestsFor(500).chunks);

    // A reader that stops after the digest table sees the set as before.
    std::string bytes = readWholeFile(path);
    // Cutting exactly where the block would begin leaves a valid set without recovery. A cut
    // further on, inside the block, is refused in the next test.
    quarvel::test::writeTextFile(path, bytes.substr(0, (7 + 125) * 64));
    descriptor = readDescriptor(path);
    ASSERT_TRUE(descriptor);
    EXPECT_FALSE(descriptor.value().recovery);
    EXPECT_EQ(descriptor.value().digests->chunks, digestsFor(500).chunks);
}

TEST(ChunkSetTest, RecoveryBlockIsUntrustedInput)
{
    // The block begins with 32 bytes: marker, version at 8, code at 10, groups at 12, count at 16
    // and piece length at 24. One share byte for each group follows, then the digests.
    const std::size_t block = (7 + 125) * 64; // 500 chunks
    const struct
    {
        const char* label;
        std::size_t offset;
        std::string bytes;
        // The exact reason shows which check fired. F5 01 reads as 501 groups, one more than there
        // are chunks, and E9 changes the length 1000 (0x03E8) to 1001. The shares 16, 17 and 18
        // still add up to 51, so that case gets past the sum and reaches the interleaving check.
        const char* reason;
    } cases[] = {
        {"damaged marker", block + 2, "X", "what follows the chunk digests is no recovery block"},
        {"unknown version", block + 8, std::string("\x02", 1),
         "it is of a version or code this program does not know"},
        {"unknown code", block + 10, std::string("\x07", 1),
         "it is of a version or code this program does not know"},
        {"no groups", block + 12, std::string("\0", 1),
         "0 groups of 51 recovery chunks do not fit a set of 500 chunks"},
        {"more groups than chunks", block + 12, std::string("\xF5\x01", 2),
         "501 groups of 51 recovery chunks do not fit a set of 500 chunks"},
        {"huge count", block + 16, std::string("\xFF\xFF\xFF\x7F", 4),
         "3 groups of 2147483647 recovery chunks do not fit a set of 500 chunks"},
        {"count against shares", block + 16, std::string("\x32", 1),
         "its group shares add up to 51, not 50"},
        {"other piece length", block + 24, std::string("\xE9", 1),
         "its recovery chunks are of 1001 bytes, the chunks of 1000"},
        {"shares that cannot interleave", block + 32, "\x10\x11\x12",
         "the shares of groups 1 and 2 do not interleave"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file(kDescriptorName);
        writeWithRecovery(path, header("f", 499500, 1000));
        overwrite(path, c.offset, c.bytes);
        auto read = readDescriptor(path);
        ASSERT_FALSE(read) << c.label;
        EXPECT_EQ(read.error().kind, ErrorKind::Invalid) << c.label;
        EXPECT_EQ(read.error().reason,
                  std::string("the descriptor's recovery block is damaged: ") + c.reason)
            << c.label;
    }
    // One byte of the block, its fixed part short by one byte, and its last digest short by one
    // byte: the same reason is due wherever the block ends too early.
    for (const std::size_t cut : {block + 1, block + 31, block + 32 + 3 + 51 * 16 - 1}) {
        TempDir dir;
        const std::string path = dir.file(kDescriptorName);
        writeWithRecovery(path, header("f", 499500, 1000));
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        EXPECT_EQ(readDescriptor(path).error().reason,
                  "the descriptor's recovery block is damaged: it is cut short")
            << cut;
    }
}

TEST(ChunkSetTest, HeaderWithTooLongNameWritesNothing)
{
    TempDir dir;
    auto writer = DescriptorWriter::create(dir.file(kDescriptorName));
    ASSERT_TRUE(writer);
    // The name has 63 bytes, too long for its record. The refusal must come before anything is
    // written, which leaves the file that create made empty.
    const Status status = writer.value().writeHeader(header(std::string(63, 'n'), 1, 1));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, ErrorKind::Invalid);
    EXPECT_EQ(readWholeFile(dir.file(kDescriptorName)), "");
}

TEST(ChunkSetTest, ReadDescriptorRefusesHostileValues)
{
    TempDir dir;
    // The same path is used for each record, so the previous file is removed before the next is
    // written.
    for (const RawDescriptor& record : hostileDescriptors()) {
        const std::string path = dir.file(kDescriptorName);
        ::unlink(path.c_str());
        writeRawDescriptor(path, record);
        auto read = readDescriptor(path);
        ASSERT_FALSE(read) << record.nameBytes << " " << record.length << " " << record.chunkCount;
        EXPECT_EQ(read.error().kind, ErrorKind::Invalid);
        EXPECT_FALSE(read.error().reason.empty());
    }
    // The lowest and highest counts that reading accepts, 0 being the unfinished slice. The length
    // is 0 in both, so reading alone does not hold the count against the length.
    for (const std::int32_t count : {0, 32767}) {
        writeRawDescriptor(dir.file(kDescriptorName), {"file", 0, count, 5, 0});
        EXPECT_TRUE(readDescriptor(dir.file(kDescriptorName))) << count;
    }
}

TEST(ChunkSetTest, ReadDescriptorNeedsOnlyTheValueBytes)
{
    TempDir dir;
    const std::string path = dir.file(kDescriptorName);
    writeRawDescriptor(path, {"file", 7, 3, 5, 0});
    // The fifth record starts at 256 and its value takes four bytes, so 260 bytes are enough and
    // the padding behind them may be absent. At 259 the value itself is cut.
    ASSERT_EQ(::truncate(path.c_str(), 260), 0);
    EXPECT_EQ(readDescriptor(path).value().chunkCount, 3);
    ASSERT_EQ(::truncate(path.c_str(), 259), 0);
    EXPECT_EQ(readDescriptor(path).error().kind, ErrorKind::Invalid);
}

} // namespace
