/*
 * Checks the text trashInfoText produces for a path and a fixed time, with the time zone pinned to
 * UTC so the date is the same on every machine.
 */
#include "settings/TrashInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using quarvel::settings::trashInfoText;

namespace {

struct InfoCase
{
    const char* label;
    std::string place;
    std::string path; // as the info file holds it
};

class TrashInfoTest : public testing::TestWithParam<InfoCase>
{
protected:
    // The deletion date is local time: here the local time is UTC.
    static void SetUpTestSuite()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
};

TEST_P(TrashInfoTest, HoldsThePlaceEncodedAndTheLocalTime)
{
    const InfoCase& c = GetParam();
    // 1700000000 seconds are 19675 days and 80000 seconds, which is 22:13:20 on 14 November 2023.
    EXPECT_EQ(trashInfoText(c.place, 1700000000),
              "[Trash Info]\nPath=" + c.path + "\nDeletionDate=2023-11-14T22:13:20\n");
}

// Slash, dot, hyphen, underscore and tilde stay as they are. Escapes are per byte in upper-case
// hex, so the two bytes of one accented letter give "%C3%A9". A raw line break would let a file
// name add a second Path line.
INSTANTIATE_TEST_SUITE_P(
    Places, TrashInfoTest,
    testing::Values(InfoCase{"Absolute", "/home/ann/work/a-b_c.~1", "/home/ann/work/a-b_c.~1"},
                    InfoCase{"FromTheTop", "work/a.txt", "work/a.txt"},
                    InfoCase{"BlankAndPercent", "/w/my file%.txt", "/w/my%20file%25.txt"},
                    InfoCase{"BeyondAscii", "/w/caf\xC3\xA9", "/w/caf%C3%A9"},
                    InfoCase{"LineBreakCannotEndTheLine", "/w/a\nPath=/etc", "/w/a%0APath%3D/etc"},
                    InfoCase{"MarksOfAnAddress", "/w/[x]#?&", "/w/%5Bx%5D%23%3F%26"}),
    [](const testing::TestParamInfo<InfoCase>& each) { return each.param.label; });

} // namespace
