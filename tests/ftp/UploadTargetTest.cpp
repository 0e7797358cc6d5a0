/*
 * Runs tables of host and folder texts through UploadTarget::parse and checks either the resulting
 * file URL or the wording of the refusal. An accepted row goes on to urlFor with one file name
 * that needs escaping, while a refused row needs only a fragment of its message to match. Remote
 * file names are checked apart from this by remoteNameProblem, where an empty text means the name
 * may be used.
 */
#include "ftp/UploadTarget.h"

#include <gtest/gtest.h>

namespace quarvel::ftp {
namespace {

struct Accepted
{
    const char* host;
    const char* folder;
    const char* url; // of the file "a b#c"
};

class AcceptedTarget : public testing::TestWithParam<Accepted>
{
};

TEST_P(AcceptedTarget, GivesTheEscapedUrlOfAFile)
{
    const auto target = UploadTarget::parse(GetParam().host, GetParam().folder);
    ASSERT_TRUE(target.ok()) << target.error().describe();
    EXPECT_EQ(target.value().urlFor("a b#c"), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    HostForms, AcceptedTarget,
    testing::Values(Accepted{"ftp.x.org", "", "ftp://ftp.x.org/a%20b%23c"},
                    Accepted{"ftp.x.org:2121", "pub/in", "ftp://ftp.x.org:2121/pub/in/a%20b%23c"},
                    Accepted{"ftp://10.0.0.1/", "/pub/", "ftp://10.0.0.1/pub/a%20b%23c"},
                    Accepted{"ftp://h:21", "\\my dir\\", "ftp://h:21/my%20dir/a%20b%23c"},
                    Accepted{"sftp://h", "", "sftp://h/~/a%20b%23c"},
                    Accepted{"sftp://h:2222", "up/./x", "sftp://h:2222/~/up/x/a%20b%23c"},
                    Accepted{"[::1]:21", "", "ftp://[::1]:21/a%20b%23c"}));

struct Refused
{
    const char* host;
    const char* folder;
    const char* because; // a part of the message
};

class RefusedTarget : public testing::TestWithParam<Refused>
{
};

TEST_P(RefusedTarget, SaysWhy)
{
    const auto target = UploadTarget::parse(GetParam().host, GetParam().folder);
    ASSERT_FALSE(target.ok());
    EXPECT_NE(target.error().describe().find(GetParam().because), std::string::npos)
        << target.error().describe();
}

// Ports 0 and 65536 lie just outside the range. A backslash inside a folder is refused, although
// one at either end is accepted above.
INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedTarget,
    testing::Values(Refused{"", "", "no FTP host"}, Refused{"ftp://", "", "no FTP host"},
                    Refused{"h:0", "", "1 to 65535"}, Refused{"h:65536", "", "1 to 65535"},
                    Refused{"h:21x", "", "1 to 65535"}, Refused{"h:", "", "port is missing"},
                    Refused{"ftp://u:p@h", "", "user name or password"},
                    Refused{"ftp://h/pub", "", "path"},
                    Refused{"http://h", "", "ftp:// and sftp://"},
                    Refused{"h st", "", "letters, digits"}, Refused{"h", "pub/../etc", "'..'"},
                    Refused{"h", "..", "'..'"}, Refused{"h", "a\\b", "'/'"},
                    Refused{"h", "a\nb", "control character"}));

// CR LF ends an FTP command, so the text after it would be read as a second command.
TEST(RemoteName, RefusesWhatWouldEndACommandLine)
{
    EXPECT_EQ(remoteNameProblem("chunk1"), "");
    EXPECT_EQ(remoteNameProblem("a b#c"), "");
    EXPECT_NE(remoteNameProblem("a\r\nDELE x"), "");
    EXPECT_NE(remoteNameProblem("a/b"), "");
    EXPECT_NE(remoteNameProblem(""), "");
}

} // namespace
} // namespace quarvel::ftp
