/*
 * Checks that a file read through Base64FileStream comes out as Base64 in lines of at most 76
 * characters, however small or large the reads are. The text is decoded with libsodium and
 * compared with the file, so the encoder is not judged by its own code. A second test shortens the
 * file after opening and expects an error instead of a normal end.
 */
#include "mail/Base64FileStream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <sstream>

using quarvel::mail::Base64FileStream;
using quarvel::test::readWholeFile;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;

namespace {

// Everything the stream hands out, read in pieces of readSize characters.
std::string drain(Base64FileStream& stream, std::size_t readSize)
{
    std::string text;
    std::vector<char> buffer(readSize);
    for (;;) {
        const auto got = stream.read(buffer.data(), buffer.size());
        EXPECT_TRUE(got) << stream.error();
        // No value means an error and zero means the end, so both stop the loop.
        if (!got || *got == 0)
            return text;
        text.append(buffer.data(), *got);
    }
}

std::string decoded(const std::string& text)
{
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    // CR and LF are skipped. With a null end pointer, libsodium also fails if any text is left
    // unparsed.
    EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                                text.data(), text.size(), "\r\n", &length, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    bytes.resize(length);
    return bytes;
}

TEST(Base64FileStreamTest, EncodesInLinesOf76WhateverTheReadSize)
{
    TempDir folder;
    // 57 bytes fill one line exactly, as 57 / 3 * 4 = 76, so 56 and 58 test either side. 58368 is
    // 1024 full lines.
    for (const long long length :
         {0LL, 1LL, 2LL, 3LL, 56LL, 57LL, 58LL, 58368LL, 58369LL, 200000LL}) {
        for (const std::size_t readSize : {std::size_t{1}, std::size_t{77}, std::size_t{65536}}) {
            const std::string path = folder.file("data");
            writePatternFile(path, length, static_cast<unsigned>(length));
            auto stream = Base64FileStream::open({path, "data"});
            ASSERT_TRUE(stream);
            const std::string text = drain(stream.value(), readSize);
            EXPECT_EQ(static_cast<std::int64_t>(text.size()), stream.value().encodedLength())
                << length;
            EXPECT_TRUE(decoded(text) == readWholeFile(path)) << length;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                EXPECT_LE(line.size(), 76u);
            }
            // No line break follows the last line, even when it is full.
            EXPECT_NE(text.substr(text.size() > 2 ? text.size() - 2 : 0), "\r\n");

            // Rewound, it starts again from the first byte.
            stream.value().rewind();
            EXPECT_EQ(drain(stream.value(), readSize), text);
        }
    }
}

TEST(Base64FileStreamTest, AFileThatShrinksIsAnError)
{
    TempDir folder;
    const std::string path = folder.file("data");
    writePatternFile(path, 100000);
    auto stream = Base64FileStream::open({path, "data"});
    ASSERT_TRUE(stream);
    writePatternFile(path, 1000); // truncated while it waits to be sent
    std::vector<char> buffer(1 << 20);
    std::optional<std::size_t> got;
    while ((got = stream.value().read(buffer.data(), buffer.size())) && *got > 0) {
    }
    // An optional holding zero still counts as true, so a normal end would fail here.
    EXPECT_FALSE(got);
    EXPECT_NE(stream.value().error().find("became shorter"), std::string::npos)
        << stream.value().error();
}

} // namespace
