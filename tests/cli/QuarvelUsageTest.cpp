/*
 * Checks quarvel's command line from outside: what it prints, to which stream, and with which exit
 * status. Usage errors and help texts are tables of cases, each run through one parameterized
 * test, while the version and the wording of the general help have tests of their own. The last
 * test copies the program alone into an empty folder to see how it reports that its companion
 * program is absent.
 */
#include "core/Version.h"
#include "tests/cli/CaseLabel.h"
#include "tests/cli/QuarvelProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using quarvel::test::runQuarvel;

namespace {

struct UsageCase
{
    const char* label;
    std::vector<std::string> arguments;
    // Only the text between "quarvel: " and the end of the first line; the test adds both that
    // prefix and the line pointing to the help.
    const char* message;
};

class UsageError : public testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageError, ExitsWithTwoAndPointsToHelp)
{
    const UsageCase& c = GetParam();
    const auto run = runQuarvel(c.arguments);
    // Status 2 is kept for a wrong command line, which sets it apart from the 1 of a command that
    // failed at its work.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    // The whole output is compared, so nothing may be added: NoCommand must give "quarvel: missing
    // command", then the hint, and no more.
    EXPECT_EQ(run.err, std::string("quarvel: ") + c.message +
                           "\nTry 'quarvel --help' for more information.\n");
}

// Names such as f and d need not exist, since each of these lines is refused before a file is
// looked for. An option belongs to its command: --size is known to slice but unrecognized by info,
// and the message leaves out the "=1".
INSTANTIATE_TEST_SUITE_P(
    Commands, UsageError,
    testing::Values(
        UsageCase{"NoCommand", {}, "missing command"},
        UsageCase{"UnknownCommand", {"frobnicate"}, "unknown command 'frobnicate'"},
        UsageCase{"UnknownGlobalOption", {"--bogus"}, "unrecognized option '--bogus'"},
        UsageCase{
            "SliceWithoutFile", {"slice", "--size", "1", "--dir", "d"}, "slice: missing FILE"},
        UsageCase{"SliceWithTwoFiles",
                  {"slice", "a", "b", "--size", "1", "--dir", "d"},
                  "slice: extra operand 'b'"},
        UsageCase{"SliceWithoutSize", {"slice", "f", "--dir", "d"}, "slice: missing --size SIZE"},
        UsageCase{"SliceWithoutDir", {"slice", "f", "--size", "1"}, "slice: missing --dir DIR"},
        UsageCase{"SizeWithoutValue",
                  {"slice", "f", "--dir", "d", "--size"},
                  "slice: option '--size' requires an argument"},
        UsageCase{"YesWithValue",
                  {"slice", "f", "--size", "1", "--dir", "d", "--yes=no"},
                  "slice: option '--yes' doesn't allow an argument"},
        UsageCase{"ShortOption", {"slice", "f", "-s", "1"}, "slice: invalid option '-s'"},
        UsageCase{"SpliceWithTwoDirs", {"splice", "a", "b"}, "splice: extra operand 'b'"},
        UsageCase{
            "InfoWithSliceOption", {"info", "--size=1"}, "info: unrecognized option '--size'"}),
    quarvel::test::CaseLabel());

struct HelpCase
{
    const char* label;
    std::vector<std::string> arguments;
    // Just the beginning of the expected output, so the rest of a help text can change without
    // touching the table.
    const char* usage;
};

class Help : public testing::TestWithParam<HelpCase>
{
};

TEST_P(Help, GoesToStandardOutputWithSuccess)
{
    const HelpCase& c = GetParam();
    const auto run = runQuarvel(c.arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << run.out;
    // A terminal of 80 columns shows every line whole.
    std::istringstream lines(run.out);
    // size() counts bytes, which equals columns for ASCII text; a letter that takes several bytes
    // in UTF-8 would count more than once.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

// A plain TEST beside the parameterized suite of that name: GoogleTest registers the latter as
// Commands/Help, so the two do not collide.
TEST(Help, NamesTheCommandsOwnHelpInAWholeSentence)
{
    const auto run = runQuarvel({"--help"});
    EXPECT_NE(run.out.find("'quarvel COMMAND --help' shows a command's own help."),
              std::string::npos)
        << run.out;
}

// SliceAmongOtherWords shows that a request for help wins over a usage error: the line lacks
// --size and --dir, yet it ends with success.
INSTANTIATE_TEST_SUITE_P(
    Commands, Help,
    testing::Values(HelpCase{"Global", {"--help"}, "Usage: quarvel COMMAND"},
                    HelpCase{"GlobalShort", {"-h"}, "Usage: quarvel COMMAND"},
                    HelpCase{"Slice", {"slice", "--help"}, "Usage: quarvel slice FILE"},
                    HelpCase{"SliceAmongOtherWords",
                             {"slice", "f", "-h", "--yes"},
                             "Usage: quarvel slice FILE"},
                    HelpCase{"Splice", {"splice", "-h"}, "Usage: quarvel splice [DIR]"},
                    HelpCase{"Info", {"info", "--help"}, "Usage: quarvel info [DIR]"},
                    HelpCase{"Verify", {"verify", "--help"}, "Usage: quarvel verify [DIR]"},
                    HelpCase{"Upload", {"upload", "--help"}, "Usage: quarvel upload [DIR]"},
                    HelpCase{"Repair", {"repair", "--help"}, "Usage: quarvel repair [DIR]"}),
    quarvel::test::CaseLabel());

TEST(Version, PrintsTheProjectVersion)
{
    const auto run = runQuarvel({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    // The expected text is built from the project's own constant, so a new version number needs no
    // change here.
    EXPECT_EQ(run.out, std::string("quarvel ") + quarvel::kVersionText + "\n");
}

} // namespace

// slice, upload and mail are carried out by quarvel-full from quarvel's own
// folder; without it the user learns what is missing, not a bare failure.
TEST(FullProgram, MissingBesideQuarvelIsNamed)
{
    const quarvel::test::TempDir dir;
    const std::string program = dir.file("quarvel");
    // copy_file takes the file's permissions along, so the copy can be run. The folder holds
    // nothing else, hence no quarvel-full beside it.
    std::filesystem::copy_file(quarvel::test::quarvelProgram(), program);
    for (const char* command : {"slice", "upload", "mail"}) {
        // Even --help fails for these commands, because quarvel hands the whole command on instead
        // of answering it itself.
        const auto run = quarvel::test::runProgram(program, {command, "--help"});
        EXPECT_EQ(run.exitStatus, 1) << command;
        // The full path in the message shows that the companion is looked for in the folder of the
        // running copy, not in that of the program it was copied from.
        EXPECT_EQ(run.err, "quarvel: cannot run " + dir.file("quarvel-full") +
                               ": No such file or directory\n")
            << command;
    }
}
