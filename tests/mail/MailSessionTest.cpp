/*
 * Tests how MailSession signs on to a mail server and what it reports when that fails. Most cases
 * start a local SmtpTestServer in a particular state, adjust a working test profile in one
 * respect, call signOn and inspect the error number and text. Cases about a bad host name or
 * certificate file start no server, because those are refused earlier. A session id of 0 stands
 * for not signed on, and it is checked after several of the failures.
 */
#include "mail/MailSession.h"
#include "tests/mail/MailTestSetup.h"
#include "tests/mail/SmtpTestServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using quarvel::mail::kMailFailure;
using quarvel::mail::kMailLogonFailed;
using quarvel::mail::mailErrorNumber;
using quarvel::mail::MailLimits;
using quarvel::mail::MailProfile;
using quarvel::mail::MailSecurity;
using quarvel::mail::MailSession;
using quarvel::test::failureOf;
using quarvel::test::SmtpTestServer;
using quarvel::test::TempDir;

namespace {

using quarvel::test::kMailTestPassword;
using quarvel::test::kMailTestUser;

class MailSessionTest : public testing::Test
{
protected:
    // Server arguments and profile are both built from this folder, so the certificate has to be
    // there before either is used.
    MailSessionTest() { SmtpTestServer::makeCertificate(m_folder.path()); }

    std::vector<std::string> tlsServer() const
    {
        return quarvel::test::tlsServerArguments(m_folder.path());
    }

    MailProfile profile(int port) const
    {
        return quarvel::test::testMailProfile(port, m_folder.path());
    }

    TempDir m_folder;
};

TEST_F(MailSessionTest, SignsOnWithStartTlsAndAuthAndOff)
{
    SmtpTestServer server(tlsServer());
    MailSession session;
    EXPECT_EQ(session.sessionId(), 0);
    const auto error = failureOf(session.signOn(profile(server.port())));
    ASSERT_FALSE(error) << error->describe();
    EXPECT_NE(session.sessionId(), 0);
    EXPECT_NE(session.connection(), nullptr);
    // The last reply kept is the server's answer to AUTH; 235 is the SMTP code for accepted
    // credentials.
    EXPECT_EQ(session.lastServerReply().substr(0, 3), "235");
    EXPECT_EQ(session.profile().from, "alice@example.org");

    // Signing off clears the id and the connection, which returns the session to its state before
    // the sign-on.
    session.signOff();
    EXPECT_EQ(session.sessionId(), 0);
    EXPECT_EQ(session.connection(), nullptr);
}

TEST_F(MailSessionTest, WrongPasswordIsARefusedLogon)
{
    SmtpTestServer server(tlsServer());
    MailSession session;
    MailProfile wrong = profile(server.port());
    // Only the password differs from the working profile, so the refusal can have no other cause.
    wrong.password = "wrong horse";
    const auto error = failureOf(session.signOn(wrong));
    ASSERT_TRUE(error);
    EXPECT_EQ(mailErrorNumber(*error), kMailLogonFailed);
    // The server's own reply opens the message, while the password that was tried must not appear
    // anywhere in it.
    EXPECT_EQ(error->describe().substr(0, 3), "535") << error->describe();
    EXPECT_EQ(error->describe().find("wrong horse"), std::string::npos);
    EXPECT_EQ(session.sessionId(), 0);
}

TEST_F(MailSessionTest, LoginWithoutTlsIsNotOfferedAndNotProven)
{
    // The server takes AUTH only over TLS: in clear it offers none, and a
    // connection without a 235 reply is no logon.
    SmtpTestServer server(tlsServer());
    MailSession session;
    MailProfile clear = profile(server.port());
    clear.security = MailSecurity::None;
    const auto error = failureOf(session.signOn(clear));
    ASSERT_TRUE(error);
    // Connecting succeeds here, but without a 235 the session reports a failed logon, the same
    // number as for a wrong password.
    EXPECT_EQ(mailErrorNumber(*error), kMailLogonFailed);
    EXPECT_NE(error->describe().find("accepted no logon"), std::string::npos);
    EXPECT_EQ(session.sessionId(), 0);
}

// A server setup, whether the profile trusts its certificate, and a part of the message expected.
// The name becomes the test's suffix.
struct FailureCase
{
    const char* name;
    bool tlsServer;
    bool trustCertificate;
    const char* expected;
};

class MailSessionFailureTest : public MailSessionTest,
                               public testing::WithParamInterface<FailureCase>
{
};

TEST_P(MailSessionFailureTest, SaysWhatFailed)
{
    const FailureCase& c = GetParam();
    // Without TLS the server still knows the user and password, so the missing TLS offer is what
    // fails and not the credentials.
    SmtpTestServer server(c.tlsServer
                              ? tlsServer()
                              : std::vector<std::string>{"--no-tls", "--user", kMailTestUser,
                                                         "--password", kMailTestPassword});
    MailSession session;
    MailProfile used = profile(server.port());
    // Clearing the file takes away the profile's trust in the test certificate; the server itself
    // is unchanged.
    if (!c.trustCertificate)
        used.caFile.clear();
    const auto error = failureOf(session.signOn(used));
    ASSERT_TRUE(error);
    // A failure before the logon has the general number, not kMailLogonFailed.
    EXPECT_EQ(mailErrorNumber(*error), kMailFailure);
    EXPECT_NE(error->describe().find(c.expected), std::string::npos) << error->describe();
    EXPECT_EQ(session.sessionId(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, MailSessionFailureTest,
    testing::Values(FailureCase{"NoTlsOffered", false, true, "does not offer TLS"},
                    FailureCase{"UntrustedCertificate", true, false, "is not trusted"}),
    [](const testing::TestParamInfo<FailureCase>& each) { return each.param.name; });

TEST_F(MailSessionTest, SilentServerTimesOut)
{
    SmtpTestServer server({"--silent"});
    // All three limits are 2 seconds, so this shows that the wait ends but not which limit ended
    // it; the next test tells them apart.
    MailSession session(MailLimits{2, 2, 2});
    const auto error = failureOf(session.signOn(profile(server.port())));
    ASSERT_TRUE(error);
    EXPECT_EQ(mailErrorNumber(*error), kMailFailure);
    EXPECT_NE(error->describe().find("did not answer within 2 seconds"), std::string::npos)
        << error->describe();
}

// A server that never greets is caught by the connect limit, and the
// message names that limit, not another one.
TEST_F(MailSessionTest, SilentServerNamesTheLimitThatFired)
{
    SmtpTestServer server({"--silent"});
    // The first limit differs from the other two, so the seconds in the message reveal which one
    // was applied: 2 is expected and 9 must not appear.
    MailSession session(MailLimits{2, 9, 9});
    const auto error = failureOf(session.signOn(profile(server.port())));
    ASSERT_TRUE(error);
    EXPECT_NE(error->describe().find("did not answer within 2 seconds of connecting"),
              std::string::npos)
        << error->describe();
    EXPECT_EQ(error->describe().find("9 seconds"), std::string::npos) << error->describe();
}

TEST_F(MailSessionTest, RefusedConnection)
{
    MailSession session;
    // Nothing listens on this port, so the connection is refused at once and no time limit is
    // involved.
    const auto error = failureOf(session.signOn(profile(quarvel::test::closedLoopbackPort())));
    ASSERT_TRUE(error);
    EXPECT_NE(error->describe().find("refused the connection"), std::string::npos)
        << error->describe();
}

TEST_F(MailSessionTest, ServerTextThatIsNoHostIsRefusedBeforeConnecting)
{
    MailSession session;
    // An empty name, a path, a blank and an at sign are each refused. One session serves all four,
    // so a failed sign-on must leave it usable for the next.
    for (const char* server : {"", "evil.example/../x", "host name", "a@b"}) {
        MailProfile bad = profile(25);
        bad.server = server;
        const auto error = failureOf(session.signOn(bad));
        ASSERT_TRUE(error) << server;
        EXPECT_NE(error->describe().find("does not name a mail server"), std::string::npos);
    }
}

TEST_F(MailSessionTest, UnreadableCertificateFileIsNamed)
{
    MailSession session;
    MailProfile bad = profile(25);
    // The folder exists but the file does not, and the error has to name the file, so that a wrong
    // path is not taken for a server problem.
    bad.caFile = m_folder.file("missing.pem");
    const auto error = failureOf(session.signOn(bad));
    ASSERT_TRUE(error);
    EXPECT_NE(error->describe().find("missing.pem cannot be read"), std::string::npos);
}

// A named certificate file that is no small regular file is refused
// before libcurl reads it: a FIFO would hang the sign-on, /dev/zero fill
// the memory.
TEST_F(MailSessionTest, CertificateFileThatIsNoSmallRegularFileIsRefusedByName)
{
    MailSession session;
    // The same session is used for every file, and the full path is expected in the error. A check
    // that opened such a file and read to its end would hang this loop instead of failing it.
    for (const std::string& caFile : quarvel::test::unboundedFiles(m_folder)) {
        MailProfile bad = profile(25);
        bad.caFile = caFile;
        const auto error = failureOf(session.signOn(bad));
        ASSERT_TRUE(error) << caFile;
        EXPECT_NE(error->describe().find(caFile + " cannot be read"), std::string::npos)
            << error->describe();
    }
}

} // namespace
