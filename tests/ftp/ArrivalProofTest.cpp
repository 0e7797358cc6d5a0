/*
 * Checks the three steps behind the proof that a stored file arrived whole: reading a size out of
 * a server's reply, comparing it with the length that was sent, and grouping digits for the
 * failure message. An empty optional means that no size was stated, both as what the reading
 * returns and as what the comparison is given.
 */
#include "ftp/ArrivalProof.h"

#include <gtest/gtest.h>

namespace quarvel::ftp {
namespace {

struct StatedCase
{
    const char* line;
    std::optional<std::int64_t> size;
};

class StatedSize : public testing::TestWithParam<StatedCase>
{
};

TEST_P(StatedSize, IsReadFromSizeAndMlstRepliesOnly)
{
    EXPECT_EQ(statedSize(GetParam().line), GetParam().size) << GetParam().line;
}

// The row with 5368709120 needs more than 32 bits, and the twenty nines exceed 64 bits, so they
// must give no size, not a clamped one. In " type=file;size=12; a;size=99" the facts end at the
// space after "12;", so size=99 belongs to the file's name.
INSTANTIATE_TEST_SUITE_P(
    Replies, StatedSize,
    testing::Values(StatedCase{"213 737280", 737280}, StatedCase{"213 0", 0},
                    StatedCase{"213 5368709120\r\n", 5368709120},
                    StatedCase{" Type=file;Size=114688;Modify=20261216; chunk7", 114688},
                    StatedCase{" type=file;size=12; a;size=99", 12},
                    StatedCase{"213 -5", std::nullopt}, StatedCase{"213 big", std::nullopt},
                    StatedCase{"213 99999999999999999999", std::nullopt},
                    StatedCase{"226 Transfer complete, 737280 bytes", std::nullopt},
                    StatedCase{" type=file; size=7", std::nullopt},
                    StatedCase{"550 No such file", std::nullopt}));

TEST(ArrivalProven, OnlyEqualSizesProveTheFile)
{
    EXPECT_TRUE(arrivalProven(737280, 737280).ok());
    EXPECT_TRUE(arrivalProven(0, 0).ok());
    EXPECT_EQ(arrivalProven(737280, 114688).error().describe(),
              "the server holds 114,688 of 737,280 bytes");
    // A server that holds more than was sent is a failure too, in the same wording.
    EXPECT_EQ(arrivalProven(10, 5368709120).error().describe(),
              "the server holds 5,368,709,120 of 10 bytes");
    EXPECT_NE(arrivalProven(10, std::nullopt).error().describe().find("not proven"),
              std::string::npos);
}

TEST(GroupedDigits, GroupsThreesFromTheRight)
{
    EXPECT_EQ(groupedDigits(0), "0");
    EXPECT_EQ(groupedDigits(999), "999");
    EXPECT_EQ(groupedDigits(1000), "1,000");
    EXPECT_EQ(groupedDigits(114688), "114,688");
    EXPECT_EQ(groupedDigits(-1234567), "-1,234,567");
}

} // namespace
} // namespace quarvel::ftp
