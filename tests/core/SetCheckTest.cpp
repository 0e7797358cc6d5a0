#include "core/SetCheck.h"
#include "core/ChunkSet.h"
#include "core/SlicePlan.h"
#include "core/SliceRun.h"
#include "tests/support/FailingFileOpener.h"
#include "tests/support/ScriptedSliceHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <variant>

using namespace quarvel::core;
using quarvel::test::FailingFileOpener;
using quarvel::test::ScriptedSliceHost;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;

namespace {

// A set of two and a half chunks of size bytes, sliced into dir/work.
Descriptor sliceSet(const TempDir& dir, std::int64_t size)
{
    writePatternFile(dir.file("source"), size * 5 / 2);
    const auto made = makeSlicePlan(dir.file("source"), dir.file("work"), size);
    EXPECT_TRUE(std::holds_alternative<SlicePlan>(made));
    ScriptedSliceHost host;
    EXPECT_EQ(runSlice(std::get<SlicePlan>(made), host, ""), SliceOutcome::Finished);
    return readDescriptor(dir.file("work/slice.dat")).value();
}

// Chunks of a few bytes and chunks of megabytes, whose whole digest is
// taken in another way, find the same problems.
TEST(SetCheckTest, FindsDamagedChunksAndAWholeDigestTheChunksDoNotMake)
{
    for (const std::int64_t size : {std::int64_t{1000}, std::int64_t{3} << 20}) {
        SCOPED_TRACE(size);
        TempDir dir;
        Descriptor descriptor = sliceSet(dir, size);
        const auto check = [&](const Descriptor& described) {
            const NameIndex names = NameIndex::of(dir.file("work")).value();
            return checkChunks(dir.file("work"), names, described, CheckDepth::Content).value();
        };
        EXPECT_TRUE(check(descriptor).empty());

        Descriptor otherWhole = descriptor;
        otherWhole.digests->whole[0] ^= std::byte{1};
        const auto wholeProblems = check(otherWhole);
        ASSERT_EQ(wholeProblems.size(), 1u);
        EXPECT_EQ(wholeProblems[0].chunk, 0);
        EXPECT_EQ(wholeProblems[0].fault, ChunkFault::Damaged);

        {
            std::fstream chunk(dir.file("work/chunk2"), std::ios::in | std::ios::out);
            chunk.seekp(size / 2);
            chunk.put('!');
        }
        const auto damaged = check(otherWhole);
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_EQ(damaged[0].chunk, 2);
        EXPECT_EQ(damaged[0].fault, ChunkFault::Damaged);

        const NameIndex names = NameIndex::of(dir.file("work")).value();
        const auto stopped =
            checkChunks(dir.file("work"), names, descriptor, CheckDepth::Content,
                        [](std::int64_t chunk, std::int64_t) { return chunk < 2; });
        EXPECT_TRUE(stopped.value().empty());
    }
}

// Large chunks are read twice, the second time on another thread: a chunk
// only that reader cannot read is named with its own fault, not taken for
// chunks that do not make the original.
TEST(SetCheckTest, AChunkTheSecondReaderCannotReadIsNamed)
{
    TempDir dir;
    const Descriptor descriptor = sliceSet(dir, std::int64_t{3} << 20);
    const NameIndex names = NameIndex::of(dir.file("work")).value();
    FailingFileOpener failing("work/chunk2", FailingFileOpener::Fault::OtherThreadCannotRead);
    ScopedFileOpener injected(failing);
    const auto problems =
        checkChunks(dir.file("work"), names, descriptor, CheckDepth::Content).value();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].chunk, 2);
    EXPECT_EQ(problems[0].fault, ChunkFault::Missing);
    EXPECT_EQ(problems[0].error.reason, "Input/output error");
}

} // namespace
