#include "ChunkSet.h"
#include "ChunkSetFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quarvel::core;
using quarvel::test::hostileDescriptors;
using quarvel::test::RawDescriptor;
using quarvel::test::readWholeFile;
using quarvel::test::TempDir;
using quarvel::test::writeRawDescriptor;

namespace {

TEST(ChunkSetTest, ChunkNamesAreLowerCaseDecimal)
{
    EXPECT_EQ(chunkName(1), "chunk1");
    EXPECT_EQ(chunkName(32766), "chunk32766");
}

TEST(ChunkSetTest, RecordNameEncodingRoundTrips)
{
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
    EXPECT_EQ(decodeRecordName("\xC0\xAF"), "\xC3\x80\xC2\xAF"); // overlong: not UTF-8
}

TEST(ChunkSetTest, BareNameCheckRefusesPathsAndDrives)
{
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
                                   "links.htm"};
    for (const std::string& name : refused) {
        const Status status = checkBareName(name, "/d/slice.dat");
        ASSERT_FALSE(status) << name;
        EXPECT_EQ(status.error().kind, ErrorKind::Invalid);
        EXPECT_EQ(status.error().path, "/d/slice.dat");
    }
    for (const char* name :
         {"a", "ab:c", "1:x", "my file.txt", "chunk", "chunk1a", "Mendrel2", "caf\xC3\xA9"})
        EXPECT_TRUE(checkBareName(name, "d")) << name;
}

TEST(ChunkSetTest, DescriptorIsWrittenHeaderFirstAndReadBack)
{
    TempDir dir;
    const std::string path = dir.file(kDescriptorName);
    auto writer = DescriptorWriter::create(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value().writeHeader("Caf\xC3\xA9", 25000, 10000, 5000));
    EXPECT_EQ(readWholeFile(path).size(), 320u);
    EXPECT_EQ(readDescriptor(path).value().chunkCount, 0); // record 3 not yet written
    ASSERT_TRUE(writer.value().complete(3));

    const std::string bytes = readWholeFile(path);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x04\x00"
                                              "Caf\xE9",
                                              6));
    EXPECT_EQ(bytes.substr(128, 4), std::string("\x03\x00\x00\x00", 4));
    auto descriptor = readDescriptor(path);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor.value().name, "Caf\xC3\xA9");
    EXPECT_EQ(descriptor.value().length, 25000);
    EXPECT_EQ(descriptor.value().chunkCount, 3);
    EXPECT_EQ(descriptor.value().sliceSize, 10000);
    EXPECT_EQ(descriptor.value().lastChunkLength, 5000);
}

TEST(ChunkSetTest, HeaderWithTooLongNameWritesNothing)
{
    TempDir dir;
    auto writer = DescriptorWriter::create(dir.file(kDescriptorName));
    ASSERT_TRUE(writer);
    const Status status = writer.value().writeHeader(std::string(63, 'n'), 1, 1, 0);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, ErrorKind::Invalid);
    EXPECT_EQ(readWholeFile(dir.file(kDescriptorName)), "");
}

TEST(ChunkSetTest, ReadDescriptorRefusesHostileValues)
{
    TempDir dir;
    for (const RawDescriptor& record : hostileDescriptors()) {
        const std::string path = dir.file(kDescriptorName);
        ::unlink(path.c_str());
        writeRawDescriptor(path, record);
        auto read = readDescriptor(path);
        ASSERT_FALSE(read) << record.nameBytes << " " << record.length << " " << record.chunkCount;
        EXPECT_EQ(read.error().kind, ErrorKind::Invalid);
        EXPECT_FALSE(read.error().reason.empty());
    }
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
    ASSERT_EQ(::truncate(path.c_str(), 260), 0);
    EXPECT_EQ(readDescriptor(path).value().chunkCount, 3);
    ASSERT_EQ(::truncate(path.c_str(), 259), 0);
    EXPECT_EQ(readDescriptor(path).error().kind, ErrorKind::Invalid);
}

} // namespace
