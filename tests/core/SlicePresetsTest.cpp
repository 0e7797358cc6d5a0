#include "core/SlicePresets.h"

#include <gtest/gtest.h>

using namespace quarvel::core;

namespace {

TEST(SlicePresetsTest, LooksUpNamesIgnoringCase)
{
    EXPECT_EQ(presetBytes("1.44Mb"), 1457664);
    EXPECT_EQ(presetBytes("1.44mb"), 1457664);
    EXPECT_EQ(presetBytes("100mb zip"), 100431872);
    EXPECT_EQ(presetBytes("1.44"), std::nullopt);
    EXPECT_EQ(presetBytes(""), std::nullopt);
}

} // namespace
