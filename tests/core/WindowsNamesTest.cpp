/*
 * Passes names to brokenWindowsNameRule, which must return a message for a name that breaks a rule
 * and an empty result for one that breaks none.
 */
#include "core/WindowsNames.h"

#include <gtest/gtest.h>

using quarvel::core::brokenWindowsNameRule;

TEST(WindowsNamesTest, RefusesWhatWindowsCannotHold)
{
    // Device names are refused in either case and with an extension: "Nul.tar.gz" falls under the
    // device rule, as does "AUX .log" with its blank before the dot.
    const struct
    {
        const char* name;
        const char* says;
    } refused[] = {
        {"movie.avi:hidden", "\":\""},
        {"a<b", "< > \" | ? *"},
        {"a>b", "< > \" | ? *"},
        {"say \"hi\"", "< > \" | ? *"},
        {"a|b", "< > \" | ? *"},
        {"why?", "< > \" | ? *"},
        {"*.txt", "< > \" | ? *"},
        {"report.", "dot or a blank"},
        {"report ", "dot or a blank"},
        {"CON", "device"},
        {"con.txt", "device"},
        {"Nul.tar.gz", "device"},
        {"prn", "device"},
        {"AUX .log", "device"},
        {"COM1", "device"},
        {"lpt9.doc", "device"},
        {"COM\xC2\xB9", "device"},
        {"lpt\xC2\xB3.txt", "device"},
    };
    for (const auto& c : refused) {
        const auto broken = brokenWindowsNameRule(c.name);
        // An empty result must end the test here, because the next checks dereference it.
        ASSERT_TRUE(broken) << c.name;
        EXPECT_NE(broken->find(c.says), std::string::npos) << *broken;
        EXPECT_NE(broken->find(c.name), std::string::npos) << *broken;
    }
}

TEST(WindowsNamesTest, KeepsOrdinaryNames)
{
    // Several are near misses of the device rule: "CONSOLE.log" merely begins with CON, and
    // "com10" has a second digit.
    for (const char* name :
         {"Holiday Film.avi", "café.txt", "CONSOLE.log", "com10", "COM0", "lpt", "COM\xC2\xB4",
          "LPT\xC2\xB9\xC2\xB9", "auxiliary.dat", "nul-result.bin", ".profile", "a.b.c"})
        EXPECT_FALSE(brokenWindowsNameRule(name)) << name;
}
