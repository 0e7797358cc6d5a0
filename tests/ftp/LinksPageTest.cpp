/*
 * Checks the links page both as text and as a file. The text is built from the upload target, the
 * source's name, the file names and a few fixed facts, and is compared line by line with a stored
 * page or at chosen line numbers. The written page is checked together with its folders, because
 * writing it must leave nothing behind except links.htm itself.
 */
#include "ftp/LinksPage.h"

#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace quarvel::ftp {
namespace {

using test::TempDir;

const LinksPageFacts kFacts{"2.0", "09/04/1999", "https://www.quarvel.example.com/"};

UploadTarget target(const std::string& host, const std::string& folder)
{
    auto parsed = UploadTarget::parse(host, folder);
    EXPECT_TRUE(parsed.ok());
    return parsed.value();
}

// Splits at CR LF without keeping it. A line end that closes the page adds no empty last line,
// while text after the last one is kept: there end is npos, and substr cuts the huge length down
// to what is left. A lone LF does not split, so a page with wrong line ends shows up as one long
// line.
std::vector<std::string> linesOf(const std::string& page)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < page.size();) {
        const auto end = page.find("\r\n", at);
        lines.push_back(page.substr(at, end - at));
        at = end == std::string::npos ? page.size() : end + 2;
    }
    return lines;
}

TEST(LinksPage, MatchesTheExpectedPageLineForLine)
{
    // The names hold characters with a meaning in HTML or in a URL (ampersand, space, #, > and
    // quotes) and UTF-8 sequences of two and three bytes, so the stored page fixes how they are
    // written in both places.
    const std::string page = linksPageText(target("ftp.x.org", "pub/in"), "Movie & Sound.avi",
                                           {"chunk1", "chunk2", "Mendrel", "slice.dat",
                                            "a b#c>\"x\"", "caf\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5"},
                                           kFacts);
    const std::string expected = test::readWholeFile(QUARVEL_FTP_TEST_DATA "/links-expected.htm");
    EXPECT_EQ(linesOf(page), linesOf(expected));
    EXPECT_TRUE(page == expected); // the line ends too
}

TEST(LinksPage, LinksFollowTheHostsSchemeAndPort)
{
    const auto lines = linesOf(linksPageText(target("sftp://h:2222", ""), "f", {"chunk1"}, kFacts));
    EXPECT_EQ(lines.at(7), "<P ALIGN=CENTER><A HREF=sftp://h:2222/~/chunk1>chunk1</A></P></BODY>");
    const auto plain = linesOf(linksPageText(target("h", ""), "f", {"chunk1"}, kFacts));
    EXPECT_EQ(plain.at(7), "<P ALIGN=CENTER><A HREF=ftp://h/chunk1>chunk1</A></P></BODY>");
}

struct Layout
{
    bool workDirIsScratch;
    bool sourceExists;
};

class WrittenPage : public testing::TestWithParam<Layout>
{
};

TEST_P(WrittenPage, LandsInTheWorkingDirectoryAndNowhereElse)
{
    TempDir program;
    TempDir other;
    // The last argument of writeLinksPage is the program folder in each case; this choice makes
    // the working directory either that same folder or a separate one.
    const std::string workDir = GetParam().workDirIsScratch ? program.path() : other.path();
    test::writeTextFile(workDir + "/chunk1", "one");
    test::writeRawDescriptor(workDir + "/slice.dat", {"source.avi", 3, 1, 1000, 3});
    // Not uploaded, so not linked.
    test::writeTextFile(workDir + "/notes.txt", "mine");
    const std::string source = program.file("source.avi");
    if (GetParam().sourceExists)
        test::writeTextFile(source, "whole");

    ASSERT_TRUE(
        writeLinksPage(target("h", ""), workDir, sourceNameOf(source), program.path(), kFacts)
            .ok());

    const auto lines = linesOf(test::readWholeFile(workDir + "/links.htm"));
    ASSERT_EQ(lines.size(), 12u);
    // The name in the title depends on the source being there: without the file, sourceNameOf
    // leaves the title's name empty.
    EXPECT_EQ(lines[5], "<B><FONT FACE=Arial SIZE=5><P ALIGN=CENTER>Links to download " +
                            std::string(GetParam().sourceExists ? "source.avi" : "") + "</P>");
    EXPECT_EQ(lines[7], "<P ALIGN=CENTER><A HREF=ftp://h/chunk1>chunk1</A></P></BODY>");
    EXPECT_EQ(lines[8], "<P ALIGN=CENTER><A HREF=ftp://h/slice.dat>slice.dat</A></P></BODY>");
    auto expectedNames = std::vector<std::string>{"chunk1", "links.htm", "notes.txt", "slice.dat"};
    // The source lies in the working directory only when both folders are one. Its name sorts
    // after slice.dat, so appending it keeps the list in order.
    if (GetParam().workDirIsScratch && GetParam().sourceExists)
        expectedNames.push_back("source.avi");
    EXPECT_EQ(test::namesIn(workDir), expectedNames); // no scratch file left
    // With separate folders the program folder may hold the source and nothing more.
    if (!GetParam().workDirIsScratch) {
        EXPECT_EQ(test::namesIn(program.path()).size(), GetParam().sourceExists ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, WrittenPage,
                         testing::Values(Layout{false, true}, Layout{false, false},
                                         Layout{true, true}));

TEST(LinksPage, AMissingWorkingDirectoryIsReportedAndLeavesNoScratchFile)
{
    TempDir program;
    // The working directory "gone" was not created, so the page has nowhere to go.
    const auto written =
        writeLinksPage(target("h", ""), program.file("gone"), "", program.path(), kFacts);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(test::namesIn(program.path()), std::vector<std::string>{});
}

TEST(LinksPage, DateIsDayMonthYear)
{
    const std::string date = todaysDate();
    // Stops here on a wrong length, because the indexes below need the characters to exist. The
    // digits change daily, so just the separators are compared.
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
}

} // namespace
} // namespace quarvel::ftp
