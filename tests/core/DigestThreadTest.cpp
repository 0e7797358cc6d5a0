/*
 * Checks that DigestThread, which digests chunk bytes away from the copying code, gives the same
 * results as a plain digest over the same bytes. For each list of chunk lengths one random source
 * is pushed through three times: copied with a sink, only read with a sink, and copied without
 * one. Every chunk is framed by beginChunk and endChunk, and the digests are asked for while the
 * thread object still lives. What the sink received is compared after that object is gone. A
 * separate test destroys the object with a chunk still open.
 */
#include "core/DigestThread.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace quarvel::core;
using quarvel::test::randomBytes;
using quarvel::test::TempDir;

namespace {

// The reference: one update over all the bytes on the calling thread, with no blocks or queue
// involved.
Digest128 plainDigest(std::span<const std::byte> bytes)
{
    ContentDigest digest;
    digest.update(bytes);
    return digest.digest();
}

void writeBytes(const std::string& path, const std::vector<std::byte>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be opened as soon as the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Records what the digest thread hands on, to compare with the copied bytes.
class RecordingSink final : public ChunkBytesSink
{
public:
    void add(std::span<const ChunkPiece> pieces) override
    {
        for (const ChunkPiece& piece : pieces) {
            auto& copy = chunks[piece.chunk];
            // The offset must equal the number of bytes already held for that chunk, so a gap, a
            // repeat or a piece out of order fails here and not just in the final comparison.
            EXPECT_EQ(piece.offset, static_cast<std::int64_t>(copy.size()))
                << "chunk " << piece.chunk;
            copy.insert(copy.end(), piece.bytes.begin(), piece.bytes.end());
        }
    }
    // Not guarded by a lock: the test reads it after the scope of the DigestThread has ended.
    std::map<std::int64_t, std::vector<std::byte>> chunks;
};

using ChunkLengths = std::vector<std::size_t>;

class DigestThreadTest : public testing::TestWithParam<ChunkLengths>
{
};

// Chunks around the copy's block (128 KiB) and many small ones, so that the
// thread's blocks run out and come back while chunks begin and end.
INSTANTIATE_TEST_SUITE_P(Shapes, DigestThreadTest,
                         testing::Values(ChunkLengths{0}, ChunkLengths{1},
                                         ChunkLengths{kCopyBlock, kCopyBlock + 1, 5},
                                         ChunkLengths{3 * kCopyBlock + 17, 0, 1000},
                                         ChunkLengths(300, 1000)));

// Copied or only read, with a sink or without (where blocks go back one by
// one while the copy waits), every chunk's digest, the whole digest and the
// bytes handed on equal those of the plain digest over the same bytes.
TEST_P(DigestThreadTest, GivesThePlainDigestsOfEveryChunkAndTheWhole)
{
    const ChunkLengths& lengths = GetParam();
    std::mt19937 random(11);
    // The sum starts from a size_t zero so that it is added up in that type. The fixed seed gives
    // the same bytes on every run.
    const auto source =
        randomBytes(random, std::accumulate(lengths.begin(), lengths.end(), std::size_t{0}));
    TempDir dir;
    writeBytes(dir.file("source"), source);
    for (const auto& [copying, sinking] : {std::pair{true, true}, {false, true}, {true, false}}) {
        SCOPED_TRACE(std::string(copying ? "copy" : "read") + (sinking ? " to a sink" : ""));
        // Opened anew for each round, so that copying starts at the first byte again; the chunks
        // of a round then follow one another in the source.
        auto from = BinaryFile::openForReading(dir.file("source"));
        ASSERT_TRUE(from);
        RecordingSink sink;
        std::vector<ChunkDigest> expected;
        {
            // This inner scope destroys the thread before the sink's bytes are looked at.
            DigestThread thread(sinking ? &sink : nullptr);
            std::size_t at = 0;
            for (std::size_t i = 0; i < lengths.size(); ++i) {
                const auto chunk = static_cast<std::int64_t>(i + 1);
                thread.beginChunk(chunk);
                if (copying) {
                    auto to = BinaryFile::createNew(dir.file("chunk" + std::to_string(chunk)));
                    ASSERT_TRUE(to);
                    auto count = static_cast<std::int64_t>(lengths[i]);
                    ASSERT_TRUE(to.value().copyFrom(from.value(), count, thread));
                } else {
                    auto piece = BinaryFile::createNew(dir.file("piece"));
                    ASSERT_TRUE(piece);
                    ASSERT_TRUE(piece.value().write(std::span(source).subspan(at, lengths[i])));
                    // Writing left the position at the end of the file; without going back, there
                    // would be nothing left to read.
                    piece.value().seek(0);
                    ASSERT_TRUE(thread.readFrom(piece.value()));
                    std::filesystem::remove(dir.file("piece"));
                }
                thread.endChunk();
                const auto bytes = std::span(source).subspan(at, lengths[i]);
                expected.push_back({chunk, plainDigest(bytes)});
                // Asked for right after the chunk ends, when its last blocks may still be queued,
                // so the answer has to take them in. A chunk of length 0 must give the digest of
                // no bytes.
                EXPECT_EQ(thread.chunkDigest(chunk).value(), expected.back().digest)
                    << "chunk " << chunk;
                at += lengths[i];
            }
            const auto digests = thread.chunkDigests().value();
            ASSERT_EQ(digests.size(), expected.size());
            for (std::size_t i = 0; i < digests.size(); ++i) {
                EXPECT_EQ(digests[i].chunk, expected[i].chunk);
                EXPECT_EQ(digests[i].digest, expected[i].digest) << "chunk " << i + 1;
            }
            // The whole digest runs on across chunk borders: it equals one digest over the entire
            // source and not a digest of the chunk digests.
            EXPECT_EQ(thread.wholeDigest().value(), plainDigest(source));
        }
        std::size_t at = 0;
        for (std::size_t i = 0; sinking && i < lengths.size(); ++i) {
            const auto chunk = static_cast<std::int64_t>(i + 1);
            const auto bytes = std::span(source).subspan(at, lengths[i]);
            // Both ends are passed, so a difference in length fails too. For an empty chunk that
            // never reached the sink, the lookup creates an empty entry, which compares equal.
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), sink.chunks[chunk].begin(),
                                   sink.chunks[chunk].end()))
                << "chunk " << chunk;
            at += lengths[i];
        }
        // Clears the copies away before the next round creates files of the same names.
        for (std::size_t i = 0; copying && i < lengths.size(); ++i)
            std::filesystem::remove(dir.file("chunk" + std::to_string(i + 1)));
    }
}

// A thread stopped while it still holds blocks (a cancelled run) ends
// without waiting for them.
TEST(DigestThreadStop, EndsWithBlocksStillQueued)
{
    std::mt19937 random(3);
    const auto bytes = randomBytes(random, kCopyBlock);
    DigestThread thread;
    thread.beginChunk(1);
    for (int i = 0; i < 16; ++i) {
        // The block handed out decides how much is copied, as its size and not that of the bytes
        // is used. It must be filled before reached passes it on.
        const auto block = thread.take(bytes.size());
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(block.size()),
                  block.begin());
        // There is no endChunk and no request for a digest after the loop, so the destructor meets
        // an open chunk and possibly waiting blocks. If it waited for more input, the test would
        // hang.
        thread.reached(block);
    }
}

} // namespace
