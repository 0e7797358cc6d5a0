/*
 * Feeds raw server replies to ServerReplyReader and checks the text that comes out: control
 * characters gone, and the password and its base64 login forms replaced by "***". The table covers
 * single lines, each with its own user and password. The later tests cover what a reader remembers
 * between calls and how it handles lines of a megabyte.
 */
#include "transfer/ServerReply.h"

#include <gtest/gtest.h>

#include <string>

using quarvel::transfer::ServerReplyReader;

namespace {

struct HostileLine
{
    // Becomes the test's name, so it must be unique in the table and hold just letters, digits and
    // underscores.
    const char* label;
    std::string user;
    std::string password;
    std::string received;
    // The text after cleaning, without the line end; an empty one would mean that the reader
    // returns no line.
    std::string expected;
};

class ServerReplyTest : public testing::TestWithParam<HostileLine>
{
};

// Every case must end (the old redaction never did for "*"), and give
// exactly the expected line.
TEST_P(ServerReplyTest, StripsAndMasks)
{
    const HostileLine& c = GetParam();
    ServerReplyReader reader(c.user, c.password);
    const auto lines = reader.read(c.received);
    // An assertion rather than an expectation, so a wrong number of lines ends the case before the
    // text is compared.
    ASSERT_EQ(lines.size(), c.expected.empty() ? 0u : 1u);
    EXPECT_EQ(reader.lastLine(), c.expected);
}

// Forty stars make the mask arithmetic visible: a one-star password matches 40 times and gives 120
// stars, a two-star one 20 times and gives 60.
const std::string kStars(40, '*');

// A three-star password equals its own mask, so that banner keeps its 43 stars. The base64 cases
// expect the "=" padding to stay outside the mask, because a server may echo the form with or
// without it. Literals such as "535 a\x9B" are split before "31mred", since a hex escape would
// otherwise swallow the digits that follow. A tab becomes a space, while other controls vanish
// without a gap, so a password cut by one is whole again and must be masked.
INSTANTIATE_TEST_SUITE_P(
    Lines, ServerReplyTest,
    testing::Values(
        HostileLine{"AsteriskBannerOneStarPassword", "u", "*", "220 " + kStars + "\r\n",
                    "220 " + std::string(120, '*')},
        HostileLine{"AsteriskBannerTwoStarPassword", "u", "**", "220 " + kStars + "\r\n",
                    "220 " + std::string(60, '*')},
        HostileLine{"AsteriskBannerThreeStarPassword", "u", "***", "220 " + kStars + "***\r\n",
                    "220 " + kStars + "***"},
        HostileLine{"OneCharacterPassword", "u", "x", "535 x-a-x\r\n", "535 ***-a-***"},
        HostileLine{"EmptyPasswordMasksNothing", "u", "", "220 ready\r\n", "220 ready"},
        HostileLine{"EchoedPassword", "alice", "correct horse",
                    "535 bad password correct horse for alice\r\n",
                    "535 bad password *** for alice"},
        // base64("\0alice\0correct horse"), padded and not.
        HostileLine{"EchoedAuthPlain", "alice", "correct horse",
                    "535 AGFsaWNlAGNvcnJlY3QgaG9yc2U= refused\r\n", "535 ***= refused"},
        HostileLine{"EchoedAuthPlainUnpadded", "alice", "correct horse",
                    "535 AGFsaWNlAGNvcnJlY3QgaG9yc2U refused\r\n", "535 *** refused"},
        // AUTH LOGIN: base64("alice") and base64("correct horse").
        HostileLine{"EchoedAuthLogin", "alice", "correct horse",
                    "334 YWxpY2U= then Y29ycmVjdCBob3JzZQ==\r\n", "334 ***= then ***=="},
        HostileLine{"C1AsRawBytesAndDel", "", "",
                    "535 a\x9B"
                    "31mred\x7F\x85x\r\n",
                    "535 a31mredx"},
        HostileLine{"C1AsUtf8", "", "",
                    "535 a\xC2\x9B"
                    "31mred\xC2\x85x\r\n",
                    "535 a31mredx"},
        HostileLine{"C0AndEscape", "", "", "535 \x1B[2J\x07gone\tnow\r\n", "535 [2Jgone now"},
        HostileLine{"BidirectionalControls", "", "",
                    "550 \xE2\x80\xAEtxt.exe\xE2\x81\xA6x\xD8\x9C\r\n", "550 txt.exex"},
        HostileLine{"PrintableUtf8AndLatin1Stay", "", "", "250 caf\xC3\xA9 caf\xE9\r\n",
                    "250 caf\xC3\xA9 caf\xE9"},
        HostileLine{"PasswordSplitByAControl", "alice", "secret", "535 sec\x01ret\r\n", "535 ***"},
        // A secret of fewer than four characters is masked only as a field of
        // its own: inside a word its mask would give it away.
        HostileLine{"ShortPasswordInsideWordsStays", "u", "a", "530 Failed login\r\n",
                    "530 Failed login"},
        HostileLine{"ShortPasswordAsAWord", "u", "a", "535 password a refused\r\n",
                    "535 password *** refused"},
        HostileLine{"ShortPasswordInFields", "u", "ab",
                    "530 'ab' \"ab\" user:ab@host/ab=ab,ab;(ab)\r\n",
                    "530 '***' \"***\" user:***@host/***=***,***;(***)"},
        HostileLine{"ShortPasswordAtTheEnds", "u", "ab", "ab 530 ab\r\n", "*** 530 ***"},
        HostileLine{"ShortPasswordInsideANumberStays", "u", "12", "421 port 1234 closed 12.\r\n",
                    "421 port 1234 closed ***."},
        HostileLine{"ShortPasswordBesideALetterBeyondAsciiStays", "u", "a", "550 a\xC3\xA7\r\n",
                    "550 a\xC3\xA7"},
        // Three characters in six bytes are still a short secret.
        HostileLine{"ShortUtf8Password", "u", "\xC3\xA9\xC3\xA9\xC3\xA9",
                    "550 x\xC3\xA9\xC3\xA9\xC3\xA9x \xC3\xA9\xC3\xA9\xC3\xA9!\r\n",
                    "550 x\xC3\xA9\xC3\xA9\xC3\xA9x ***!"},
        HostileLine{"FourCharactersAreMaskedInsideWords", "u", "pass", "535 bypassed\r\n",
                    "535 by***ed"},
        // AUTH LOGIN of "u" and "pw": "dQ" and "cHc", short secrets as well.
        HostileLine{"ShortAuthLoginForms", "u", "pw", "334 dQ== cHc= dQuick cHcx\r\n",
                    "334 ***== ***= dQuick cHcx"}),
    [](const testing::TestParamInfo<HostileLine>& each) { return each.param.label; });

// A 221 reply is a mere goodbye and must not replace the line that tells the outcome. Both
// spellings of a reply line, "250-" and "250 ", come back as lines of their own.
TEST(ServerReplyReaderTest, KeepsTheLastLineBeforeAGoodbye)
{
    ServerReplyReader reader("alice", "pw");
    const auto lines = reader.read("250-first\r\n250 second\r\n");
    EXPECT_EQ(lines, (std::vector<std::string>{"250-first", "250 second"}));
    reader.read("221 bye\r\n");
    EXPECT_EQ(reader.lastLine(), "250 second");
}

// Repeats unit to a megabyte.
std::string megabyteOf(const std::string& unit)
{
    std::string text;
    // Stops at the first whole unit that reaches 1,048,576 bytes, so the text can run over by part
    // of a unit.
    while (text.size() < 1 << 20)
        text += unit;
    return text;
}

// A megabyte line, of the password itself or of controls, ends and is
// capped at a character boundary.
TEST(ServerReplyReaderTest, MegabyteLinesEndCapped)
{
    struct Case
    {
        std::string password;
        std::string unit;
        std::string maskedUnit;
    };
    // In the last case the password "a" sits inside one endless word, so nothing is masked and
    // only the cap applies.
    for (const Case& c : {Case{"*", "*", "***"}, Case{"**", "**", "***"}, Case{"a", "a ", "*** "},
                          Case{"a", "a", "a"}}) {
        ServerReplyReader reader("u", c.password);
        const std::string line = reader.clean(megabyteOf(c.unit));
        // The expected text is masked in full and then cut, so the limit counts bytes after
        // masking, not before.
        EXPECT_EQ(line, megabyteOf(c.maskedUnit).substr(0, ServerReplyReader::kLongestLine))
            << c.password << " in " << c.unit;
    }
    ServerReplyReader reader;
    // A line of nothing but C1 controls cleans to an empty one.
    EXPECT_EQ(reader.clean(std::string(1 << 20, '\x9B')), "");
    std::string accents;
    for (int i = 0; i < 1 << 19; ++i)
        accents += "\xC3\xA9";
    // The leading "x" shifts the two-byte characters to odd offsets, so an even limit falls in the
    // middle of one. The half character must go, which leaves one byte less than the limit.
    const std::string capped = reader.clean("x" + accents);
    EXPECT_EQ(capped.size(), ServerReplyReader::kLongestLine - 1);
    // The second byte of the accent, proof that the last character is complete.
    EXPECT_EQ(capped.back(), '\xA9');
}

} // namespace
