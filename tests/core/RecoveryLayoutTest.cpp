/*
 * Checks how chunks are divided into groups, each with its own share of the recovery chunks and
 * small enough for one code of 255 pieces. A table compares whole layouts with worked-out numbers,
 * and the tests after it cover the place of single chunks, the wording of refusals and layouts
 * that must be turned down. Chunks are numbered from 1 while groups and places count from 0, but
 * the messages count groups from 1.
 */
#include "core/RecoveryLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel::core {
namespace {

struct LayoutCase
{
    const char* name;
    std::int64_t chunkCount;
    RecoveryRequest request;
    std::int64_t groups;
    // The shares may differ by one, the larger ones first, so the first and the last show the
    // whole range.
    std::int64_t firstShare; // group 1
    std::int64_t lastShare;  // group G
    std::int64_t recoveryCount;
};

constexpr auto kPercent = RecoveryRequest::Kind::Percent;
constexpr auto kCount = RecoveryRequest::Kind::Count;

class RecoveryLayoutTable : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(RecoveryLayoutTable, GroupsAndSharesAreTheFewestThatFitOneCodeEach)
{
    const LayoutCase& c = GetParam();
    auto layout = layOutRecovery(c.chunkCount, c.request);
    ASSERT_TRUE(layout) << layout.error().reason;
    EXPECT_EQ(layout.value().groups(), c.groups);
    EXPECT_EQ(layout.value().shares.front(), c.firstShare);
    EXPECT_EQ(layout.value().shares.back(), c.lastShare);
    EXPECT_EQ(layout.value().recoveryCount(), c.recoveryCount);
    // The check that turns down unsound layouts must accept what layOutRecovery makes.
    EXPECT_EQ(unsoundRecoveryLayout(layout.value()), "");
    std::int64_t chunks = 0;
    // The groups together must hold each chunk once, and none may go over 255 pieces.
    for (std::int64_t g = 0; g < layout.value().groups(); ++g) {
        chunks += layout.value().chunksInGroup(g);
        EXPECT_LE(layout.value().chunksInGroup(g) + layout.value().shares[std::size_t(g)], 255);
    }
    EXPECT_EQ(chunks, c.chunkCount);
}

// Percentages are rounded up in each group. 232 chunks at 10 % would need 24 recovery chunks, 256
// pieces in all, so there are two groups of 116 with 12 each. 213 at 20 % give groups of 107 and
// 106 with 22 each, 44 in all rather than 43. A count is spread exactly: 7 over 4 groups is 2, 2,
// 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RecoveryLayoutTable,
    testing::Values(
        // One code up to kmax chunks: 231 at 10 %, 212 at 20 %.
        LayoutCase{"ElevenChunksTenPercent", 11, {kPercent, 10}, 1, 2, 2, 2},
        LayoutCase{"TwoChunksFivePercent", 2, {kPercent, 5}, 1, 1, 1, 1},
        LayoutCase{"KmaxAtTenPercent", 231, {kPercent, 10}, 1, 24, 24, 24},
        LayoutCase{"OneOverKmaxAtTenPercent", 232, {kPercent, 10}, 2, 12, 12, 24},
        LayoutCase{"KmaxAtTwentyPercent", 212, {kPercent, 20}, 1, 43, 43, 43},
        LayoutCase{"OneOverKmaxAtTwentyPercent", 213, {kPercent, 20}, 2, 22, 22, 44},
        LayoutCase{"HalfAtHundredPercent", 127, {kPercent, 100}, 1, 127, 127, 127},
        // 1,954 chunks at 10 %: 9 groups of 218 and 217 chunks.
        LayoutCase{"TwoHundredMegabytesAt100KB", 1954, {kPercent, 10}, 9, 22, 22, 198},
        LayoutCase{"MostChunksAtTwentyPercent", 32766, {kPercent, 20}, 155, 43, 43, 6665},
        LayoutCase{"ThreeRecoveryChunks", 11, {kCount, 3}, 1, 3, 3, 3},
        LayoutCase{"CountWithinOneCode", 200, {kCount, 55}, 1, 55, 55, 55},
        LayoutCase{"CountOverOneCode", 200, {kCount, 56}, 2, 28, 28, 56},
        LayoutCase{"CountSpreadUnevenly", 1000, {kCount, 7}, 4, 2, 1, 7},
        LayoutCase{"EveryChunkItsOwnGroup", 3, {kCount, 700}, 3, 234, 233, 700}),
    [](const testing::TestParamInfo<LayoutCase>& shape) { return std::string(shape.param.name); });

TEST(RecoveryLayout, ChunksAndRecoveryChunksInterleaveOverTheGroups)
{
    // Four groups would have 250 + 25 = 275 pieces each; five have 200 + 20.
    const auto layout = layOutRecovery(1000, {kPercent, 10}).value(); // 5 groups
    ASSERT_EQ(layout.groups(), 5);
    // Chunk c is in group (c - 1) mod 5 at place (c - 1) / 5: chunk 6 gives 0 and 1, chunk 1000
    // place 199. Neighbours land in different groups, so a run of lost chunks is shared out among
    // them.
    EXPECT_EQ(layout.groupOfChunk(1), 0);
    EXPECT_EQ(layout.groupOfChunk(5), 4);
    EXPECT_EQ(layout.groupOfChunk(6), 0);
    EXPECT_EQ(layout.placeInGroup(6), 1);
    EXPECT_EQ(layout.placeInGroup(1000), 199);
    EXPECT_EQ(layout.chunksInGroup(0), 200);
}

TEST(RecoveryLayout, RequestsBeyondTheCodeAreRefusedInWords)
{
    // Two chunks allow at most two groups, each with 1 chunk and 254 recovery chunks, which makes
    // the 508 in the message.
    const struct
    {
        std::int64_t chunkCount;
        RecoveryRequest request;
        const char* reason;
    } refused[] = {
        {10, {kPercent, 0}, "the share of recovery chunks must be 1 to 100 %, not 0 %"},
        {10, {kPercent, 101}, "the share of recovery chunks must be 1 to 100 %, not 101 %"},
        {10, {kCount, 0}, "the number of recovery chunks must be at least 1, not 0"},
        {2,
         {kCount, 509},
         "509 recovery chunks for 2 chunks are more than the code can make; at most 508"},
        {32766,
         {kCount, 40000},
         "40000 recovery chunks would be needed; a set holds at most 32766"},
    };
    for (const auto& r : refused) {
        const auto layout = layOutRecovery(r.chunkCount, r.request);
        ASSERT_FALSE(layout) << r.reason;
        EXPECT_EQ(layout.error().reason, r.reason);
    }
}

TEST(RecoveryLayout, LayoutsNoWriterMakesAreUnsound)
{
    // 300 chunks and 10 recovery chunks make 310 pieces in one group. Dealing recovery chunks out
    // in turn gives 2, 1 for three and 2, 2 for four, so neither 1, 2 nor 3, 1 can come about.
    const struct
    {
        RecoveryLayout layout;
        const char* reason;
    } unsound[] = {
        {{10, {}}, "it names 0 groups for 10 chunks"},
        {{2, {1, 1, 1}}, "it names 3 groups for 2 chunks"},
        {{300, {10}}, "group 1 has more than 255 pieces"},
        {{10, {1, 2}}, "the shares of groups 1 and 2 do not interleave"},
        {{10, {3, 1}}, "the shares of groups 1 and 2 do not interleave"},
    };
    for (const auto& u : unsound)
        EXPECT_EQ(unsoundRecoveryLayout(u.layout), u.reason);
}

} // namespace
} // namespace quarvel::core
