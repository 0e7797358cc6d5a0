/*
 * Runs parseFtpHost over a table of host texts and compares the protocol, host and port it yields,
 * then checks the url() built from a parsed result. Each HostCase row becomes one run of the
 * parameterised test. A row marked invalid ends after the has_value() check, so its protocol, host
 * and port are mere fillers.
 */
#include "settings/FtpHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using quarvel::ui::FtpHost;
using quarvel::ui::parseFtpHost;

namespace {

struct HostCase
{
    const char* text;
    bool valid;
    FtpHost::Protocol protocol;
    const char* host;
    int port;
};

constexpr auto Ftp = FtpHost::Protocol::Ftp;
constexpr auto Sftp = FtpHost::Protocol::Sftp;

class FtpHostTest : public testing::TestWithParam<HostCase>
{
};

TEST_P(FtpHostTest, ParsesTheHostBoxText)
{
    const HostCase& c = GetParam();
    const std::optional<FtpHost> parsed = parseFtpHost(c.text);
    // This has to be an ASSERT: the lines below dereference parsed, so a mismatch must end the run
    // before an empty optional is read.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (!c.valid)
        return;
    EXPECT_EQ(parsed->protocol, c.protocol);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
}

// Without a port the scheme decides: 21 for ftp or no scheme, 22 for sftp. Port 0 and 65536, one
// past the largest TCP port, are refused. Brackets stay part of the host, so "[::1]:2121" gives
// "[::1]" and 2121.
INSTANTIATE_TEST_SUITE_P(
    Forms, FtpHostTest,
    testing::Values(
        HostCase{"ftp.example.org", true, Ftp, "ftp.example.org", 21},
        HostCase{"  ftp.example.org  ", true, Ftp, "ftp.example.org", 21},
        HostCase{"192.0.2.7:2121", true, Ftp, "192.0.2.7", 2121},
        HostCase{"ftp://files.example.org", true, Ftp, "files.example.org", 21},
        HostCase{"FTP://files.example.org:990/", true, Ftp, "files.example.org", 990},
        HostCase{"sftp://files.example.org", true, Sftp, "files.example.org", 22},
        HostCase{"sftp://127.0.0.1:2222", true, Sftp, "127.0.0.1", 2222},
        HostCase{"[::1]:2121", true, Ftp, "[::1]", 2121},
        HostCase{"sftp://[2001:db8::5]", true, Sftp, "[2001:db8::5]", 22},
        HostCase{"notstored", true, Ftp, "notstored", 21}, HostCase{"", false, Ftp, "", 0},
        HostCase{"   ", false, Ftp, "", 0}, HostCase{"host:0", false, Ftp, "", 0},
        HostCase{"host:65536", false, Ftp, "", 0}, HostCase{"host:21x", false, Ftp, "", 0},
        HostCase{"host:", false, Ftp, "", 0}, HostCase{"http://host", false, Ftp, "", 0},
        HostCase{"ftp://host/pub", false, Ftp, "", 0}, HostCase{"user@host", false, Ftp, "", 0},
        HostCase{"my host", false, Ftp, "", 0}, HostCase{"host?x=1", false, Ftp, "", 0},
        HostCase{"-host", false, Ftp, "", 0}, HostCase{"[::1", false, Ftp, "", 0},
        HostCase{"[::1]x", false, Ftp, "", 0}));

TEST(FtpHostUrl, NamesTheServerRoot)
{
    // The URL carries scheme and port even where the text gave neither.
    EXPECT_EQ(parseFtpHost("sftp://[::1]:2222")->url(), "sftp://[::1]:2222/");
    EXPECT_EQ(parseFtpHost("files.example.org")->url(), "ftp://files.example.org:21/");
}

} // namespace
