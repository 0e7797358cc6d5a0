/*
 * Checks that each @ is doubled for the label, wherever it stands: FLTK takes a single @ as the
 * start of a symbol, and @@ prints as one.
 */
#include "mendrel/LabelText.h"

#include <gtest/gtest.h>

namespace {

using quarvel::mendrel::fltkLabelText;

TEST(LabelTextTest, EveryAtSignIsShownAsItself)
{
    const std::pair<std::string, std::string> cases[] = {
        {"@-> invoice.pdf has been verified as OK", "@@-> invoice.pdf has been verified as OK"},
        {"mail@home.txt", "mail@@home.txt"},
        {"ends with @", "ends with @@"},
        {"@@", "@@@@"},
        {"plain.bin", "plain.bin"},
    };
    for (const auto& [text, label] : cases)
        EXPECT_EQ(fltkLabelText(text), label) << text;
}

} // namespace
