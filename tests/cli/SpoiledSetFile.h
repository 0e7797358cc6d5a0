#pragma once

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace quarvel::test {

// chunk3 of a 25,000-byte file sliced at 10,000 bytes (5,000 bytes) put out
// of shape the way a stranger might before the set is sent, and the words
// its refusal must hold. outside is a folder beside the set.
struct SpoiledChunk
{
    const char* label;
    void (*spoil)(const std::string& chunk, const std::string& outside);
    const char* reason;
};

inline const SpoiledChunk kSpoiledChunks[] = {
    // A secret of the chunk's own length: no length check would catch it.
    {"Link",
     [](const std::string& chunk, const std::string& outside) {
         writePatternFile(outside + "/secret", 5000, 99);
         std::filesystem::remove(chunk);
         std::filesystem::create_symlink(outside + "/secret", chunk);
     },
     "a link, which is not followed"},
    {"OneByteLonger",
     [](const std::string& chunk, const std::string&) {
         std::filesystem::resize_file(chunk, 5001);
     },
     "it holds 5001 bytes where the set needs 5000"},
    {"Fifo",
     [](const std::string& chunk, const std::string&) {
         std::filesystem::remove(chunk);
         EXPECT_EQ(::mkfifo(chunk.c_str(), 0600), 0);
     },
     "not a regular file"},
};

} // namespace quarvel::test
