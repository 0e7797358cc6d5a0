// Recovery chunks made from the file being sliced, checked against parity
// computed here byte by byte from the code's definition: every group, the
// interleaved numbering, windows smaller than a chunk, a short or empty last
// chunk, and ISA-L's encoder against the portable one.
#include "core/RecoveryWriter.h"
#include "core/ChunkSet.h"
#include "core/ContentDigest.h"
#include "core/GaloisField.h"
#include "core/isal/IsalAccumulator.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quarvel::core {
namespace {

using test::readWholeFile;
using test::TempDir;
using test::writePatternFile;
using test::writeTextFile;

struct WriterCase
{
    const char* name;
    std::int64_t sliceSize;
    std::int64_t lastChunkLength;
    RecoveryLayout layout;
    std::int64_t memory; // small budgets force windows shorter than a chunk
    bool isal;
};

class RecoveryWriterTable : public testing::TestWithParam<WriterCase>
{
};

// recovery j = sum over the chunks i of its group of 1 / ((k + r) ^ place(i)) x chunk i.
std::string expectedRecovery(const TempDir& dir, const RecoveryLayout& layout,
                             std::int64_t sliceSize, std::int64_t number)
{
    const std::int64_t group = (number - 1) % layout.groups();
    const std::int64_t r = layout.placeInGroup(number);
    const std::int64_t k = layout.chunksInGroup(group);
    std::string parity(static_cast<std::size_t>(sliceSize), '\0');
    for (std::int64_t place = 0; place < k; ++place) {
        const std::string chunk = readWholeFile(
            dir.file(chunkName(static_cast<int>(group + 1 + place * layout.groups()))));
        const auto factor = gf::inverse(static_cast<std::uint8_t>((k + r) ^ place));
        for (std::size_t i = 0; i < chunk.size(); ++i)
            parity[i] =
                static_cast<char>(static_cast<std::uint8_t>(parity[i]) ^
                                  gf::multiply(factor, static_cast<std::uint8_t>(chunk[i])));
    }
    return parity;
}

TEST_P(RecoveryWriterTable, WritesEveryGroupsParityAndItsDigest)
{
    const WriterCase& c = GetParam();
    TempDir dir;
    const std::int64_t n = c.layout.chunkCount;
    std::string whole;
    for (std::int64_t i = 1; i <= n; ++i) {
        const std::string chunk = dir.file(chunkName(static_cast<int>(i)));
        writePatternFile(chunk, i < n ? c.sliceSize : c.lastChunkLength, static_cast<unsigned>(i));
        whole += readWholeFile(chunk);
    }
    writeTextFile(dir.file("original"), whole);
    auto original = BinaryFile::openForReading(dir.file("original"));
    ASSERT_TRUE(original);
    RecoveryWriter writer(dir.path(), c.layout, c.sliceSize, c.lastChunkLength,
                          c.isal ? AccumulatorFactory(isalAccumulator)
                                 : AccumulatorFactory(portableAccumulator),
                          0644, original.value(), c.memory);
    int steps = 0;
    while (!writer.finished()) {
        ASSERT_TRUE(writer.step());
        ASSERT_LE(writer.recoveryDone(), c.layout.recoveryCount());
        ++steps;
    }
    EXPECT_GE(steps, c.layout.groups());
    const RecoveryChunks result = writer.result();
    ASSERT_EQ(std::int64_t(result.digests.size()), c.layout.recoveryCount());
    for (std::int64_t j = 1; j <= c.layout.recoveryCount(); ++j) {
        const std::string written = readWholeFile(dir.file(recoveryName(static_cast<int>(j))));
        ASSERT_EQ(written, expectedRecovery(dir, c.layout, c.sliceSize, j)) << "recovery " << j;
        ContentDigest digest;
        digest.update(std::as_bytes(std::span(written)));
        EXPECT_EQ(result.digests[std::size_t(j - 1)], digest.digest()) << "recovery " << j;
    }
    EXPECT_FALSE(isOrdinaryFile(dir.file(recoveryName(int(c.layout.recoveryCount() + 1)))));
    // What the code read of each chunk, for the slice to compare with its copy.
    ASSERT_EQ(std::int64_t(writer.chunkDigests().size()), n);
    for (std::int64_t i = 1; i <= n; ++i) {
        const std::string chunk = readWholeFile(dir.file(chunkName(int(i))));
        ContentDigest digest;
        digest.update(std::as_bytes(std::span(chunk)));
        EXPECT_EQ(writer.chunkDigests()[std::size_t(i - 1)], digest.digest()) << "chunk " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RecoveryWriterTable,
    testing::Values(WriterCase{"OneGroupShortLastChunk", 5000, 1234, {5, {2}}, 64 << 20, false},
                    WriterCase{"EmptyLastChunk", 4096, 0, {4, {1}}, 64 << 20, false},
                    WriterCase{"TwoGroupsInterleaved", 3000, 7, {7, {2, 1}}, 64 << 20, false},
                    WriterCase{"ThreeGroupsOneShareEach", 100, 99, {8, {1, 1, 1}}, 64 << 20, false},
                    // 16 KiB windows over chunks of 40,000 bytes: three windows, the
                    // last chunk ending inside the second.
                    WriterCase{"WindowsShorterThanAChunk", 40000, 20000, {3, {2}}, 16 << 10, false},
                    WriterCase{"IsalEncoder", 40000, 20000, {9, {2, 2}}, 16 << 10, true}),
    [](const testing::TestParamInfo<WriterCase>& shape) { return std::string(shape.param.name); });

// A repair's code reads the next window on a second thread: a chunk cut
// short meanwhile is still reported by name, and the code stops instead of
// waiting.
TEST(WindowedCodeReadAhead, ChunkCutShortBetweenWindowsIsNamed)
{
    TempDir dir;
    std::vector<CodeSource> sources;
    for (int i = 1; i <= 3; ++i) {
        writePatternFile(dir.file(chunkName(i)), 40000, static_cast<unsigned>(i));
        sources.push_back({dir.file(chunkName(i)), 40000});
    }
    std::vector<CodeOutput> outputs;
    for (int r = 1; r <= 2; ++r) {
        auto file = BinaryFile::createNew(dir.file(recoveryName(r)));
        ASSERT_TRUE(file);
        outputs.push_back({std::move(file.value()), 40000});
    }
    WindowedCode code(std::move(sources), std::move(outputs), 40000,
                      portableAccumulator(3, 2, recoveryCoefficients(3, 2)), 16 << 10);
    ASSERT_TRUE(code.step());
    std::filesystem::resize_file(dir.file(chunkName(2)), 0);
    Status last;
    while (last && !code.finished())
        last = code.step();
    ASSERT_FALSE(last);
    EXPECT_EQ(last.error().path, dir.file(chunkName(2)));
    EXPECT_EQ(last.error().reason, "the file lost bytes while it was being read");
}

} // namespace
} // namespace quarvel::core
