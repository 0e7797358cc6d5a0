/*
 * Sends mail through MessageDelivery to an SMTP server process on this machine and checks what the
 * server took, as a separate program parsed it. Tests start a server with their own options, build
 * a profile for its port and mostly call send(), which prepares the delivery, runs it on the
 * worker and returns the error, if there was one. The saved message is then read through m_mail,
 * while m_delivery keeps the byte counts. Others stop earlier: at prepare(), at a refusal or at a
 * cancel.
 */
#include "mail/MessageDelivery.h"
#include "mail/MessageSize.h"
#include "tests/mail/MailTestSetup.h"
#include "tests/mail/ReceivedMail.h"
#include "tests/mail/SmtpTestServer.h"
#include "tests/support/TempDir.h"
#include "transfer/TransferWorker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using quarvel::mail::kMailCancelled;
using quarvel::mail::kMailFailure;
using quarvel::mail::kMailLogonFailed;
using quarvel::mail::largestAttachmentWithin;
using quarvel::mail::MailAttachment;
using quarvel::mail::mailErrorNumber;
using quarvel::mail::MailMessage;
using quarvel::mail::MailProfile;
using quarvel::mail::MessageDelivery;
using quarvel::mail::messageSizeBound;
using quarvel::test::failureOf;
using quarvel::test::readWholeFile;
using quarvel::test::ReceivedMail;
using quarvel::test::SmtpTestServer;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
using quarvel::transfer::TransferWorker;

namespace {

using quarvel::test::kMailTestPassword;
// The five leading blanks, the double blank and a single line of over 200 characters must survive
// the trip: the first test compares the received text with this string exactly.
const std::string kTextA =
    "     These are additional files that are required for the file slices you have been "
    "receiving.  Place both of these files into the save directory as the 'Chunk' files and "
    "double click the 'Mendrel.exe program to rebuild the original file.";

class MessageDeliveryTest : public testing::Test
{
protected:
    MessageDeliveryTest()
    {
        // The certificate must exist before a server starts with its path, and the received folder
        // before count() walks it: a directory iterator throws on a missing folder, even where a
        // test expects no mail.
        SmtpTestServer::makeCertificate(m_folder.path());
        std::filesystem::create_directory(m_received);
    }

    std::vector<std::string> server(std::vector<std::string> extra = {}) const
    {
        auto arguments = quarvel::test::tlsServerArguments(m_folder.path());
        arguments.insert(arguments.end(), {"--save", m_received});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    MailProfile profile(int port) const
    {
        return quarvel::test::testMailProfile(port, m_folder.path());
    }

    // A file of length pattern bytes in the test's folder.
    MailAttachment attachment(const std::string& name, long long length, unsigned seed = 1) const
    {
        // The file on disk gets a counted name, apart from the name the mail shows, so a test can
        // send names with quotes or line breaks that play no part in the path.
        const std::string path = m_folder.file("file-" + std::to_string(m_files++));
        writePatternFile(path, length, seed);
        return {path, name};
    }

    MailMessage message(std::vector<MailAttachment> attachments = {}) const
    {
        return {"bob@example.org", "Movie.avi - Additional files", kTextA, std::move(attachments)};
    }

    // Sends on a worker and waits; the delivery stays for its figures.
    std::optional<quarvel::core::Error> send(const MailProfile& used, MailMessage sent)
    {
        // The delivery is a member so that its byte counts can be asked for after the send. A
        // prepare() error returns before the worker sees the delivery; otherwise outcome() is read
        // only after wait() has returned.
        m_delivery = std::make_shared<MessageDelivery>(used, std::move(sent));
        if (auto error = failureOf(m_delivery->prepare()))
            return error;
        m_worker.wait(m_worker.start(m_delivery));
        return failureOf(m_delivery->outcome());
    }

    // Members are initialised in this order: m_received needs m_folder, and m_mail needs
    // m_received. Destruction runs backwards, so the worker goes before the folder whose files it
    // reads.
    TempDir m_folder;
    std::string m_received = m_folder.file("received");
    ReceivedMail m_mail{m_received};
    TransferWorker m_worker;
    std::shared_ptr<MessageDelivery> m_delivery;
    mutable int m_files = 0;
};

TEST_F(MessageDeliveryTest, WritesTheMessageAsAMailProgramWould)
{
    SmtpTestServer smtp(server());
    // Lengths around a base64 group, a line (57 bytes) and a read block
    // (1024 lines), and an empty chunk.
    const std::vector<long long> lengths{0, 1, 2, 3, 56, 57, 58, 58368, 58369, 100000};
    std::vector<MailAttachment> files;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        files.push_back(
            attachment("Chunk" + std::to_string(i + 1), lengths[i], static_cast<unsigned>(i + 1)));
    const auto error = send(profile(smtp.port()), message(files));
    ASSERT_FALSE(error) << error->describe();
    ASSERT_EQ(m_mail.count(), 1);

    const auto received = m_mail.message(1);
    EXPECT_EQ(received.field("from"), "alice@example.org");
    EXPECT_EQ(received.field("to"), "bob@example.org");
    EXPECT_EQ(received.field("subject"), "Movie.avi - Additional files");
    EXPECT_NE(received.field("date"), "unparsable");
    const std::string id = received.field("message-id");
    EXPECT_EQ(id.front(), '<');
    EXPECT_EQ(id.substr(id.size() - 13), "@example.org>") << id;
    EXPECT_EQ(received.field("mime-version"), "1.0");
    EXPECT_EQ(received.field("text"), kTextA);
    EXPECT_EQ(received.field("defects"), "");
    EXPECT_LE(std::stoi(received.field("longest-line")), 998);
    ASSERT_EQ(received.field("attachments"), std::to_string(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(received.field("attachment-" + n + ".name"), "Chunk" + n);
        EXPECT_EQ(received.field("attachment-" + n + ".type"), "application/octet-stream");
        // Compared inside EXPECT_TRUE so that a failure prints one short line and not up to 100000
        // raw bytes.
        EXPECT_TRUE(received.field("attachment-" + n + ".bin") == readWholeFile(files[i].path))
            << "attachment " << n << " differs";
        EXPECT_LE(std::stoi(received.field("attachment-" + n + ".longest")), 76);
    }

    // The envelope, with the message's size declared up front.
    const std::string envelope = received.envelope();
    EXPECT_NE(envelope.find("from alice@example.org\n"), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("rcpt bob@example.org\n"), std::string::npos) << envelope;
    const auto size = envelope.find("option SIZE=");
    ASSERT_NE(size, std::string::npos) << envelope;
    // "option SIZE=" is 12 characters long, so the number starts right behind it; stoll stops at
    // the line's end.
    const long long declared = std::stoll(envelope.substr(size + 12));
    const auto saved = static_cast<long long>(std::filesystem::file_size(m_received + "/1.eml"));
    // The declared size may miss the saved file's by two bytes, the length of one CRLF, but must
    // equal the bytes sent. The bound, worked out from lengths alone, may be higher but not lower.
    EXPECT_NEAR(declared, saved, 2);
    EXPECT_EQ(m_delivery->bytesSent(), m_delivery->bytesToSend());
    EXPECT_EQ(m_delivery->bytesSent(), declared);
    const std::vector<std::int64_t> lengths64(lengths.begin(), lengths.end());
    EXPECT_LE(declared, messageSizeBound("alice@example.org", message(files), lengths64));
}

TEST_F(MessageDeliveryTest, TheLargestAttachmentWithinTheServersLimitPasses)
{
    constexpr std::int64_t kLimit = 60000;
    SmtpTestServer smtp(server({"--size-limit", std::to_string(kLimit)}));
    // No file exists yet, so the path is empty; it is made below in the length that comes out. The
    // subject has letters outside ASCII, so its header takes more bytes encoded.
    MailMessage sized = message({{"", "Chunk12"}});
    sized.subject = "Größe.avi - Chunk 12 of 12";
    // For 60000 the check below works out as 60000 * 57 / 78 = 43846, less 4096 for the headers,
    // so the answer has to be above 39750: an estimate that is too careful fails as well as one
    // that is too generous.
    const std::int64_t largest = largestAttachmentWithin(kLimit, "alice@example.org", sized);
    // Base64 takes 78 characters per 57 bytes; the rest is a few headers.
    EXPECT_GT(largest, kLimit * 57 / 78 - 4096);
    sized.attachments = {attachment("Chunk12", largest)};
    const auto error = send(profile(smtp.port()), sized);
    ASSERT_FALSE(error) << error->describe();
    EXPECT_LE(m_delivery->bytesToSend(), kLimit);
    // A limit of 100 bytes is used up by the headers alone; -1 says that not even an empty
    // attachment fits.
    EXPECT_EQ(largestAttachmentWithin(100, "alice@example.org", sized), -1);
}

// Input and expected result are kept apart because they can differ: bytes that are no valid UTF-8
// arrive converted. label becomes part of the test's name, so it holds only letters and digits.
struct NameCase
{
    const char* label;
    std::string subject;
    std::string fileName;
    std::string expectedSubject;
    std::string expectedFileName;
};

class MessageDeliveryNameTest : public MessageDeliveryTest,
                                public testing::WithParamInterface<NameCase>
{
};

TEST_P(MessageDeliveryNameTest, SubjectAndFileNameArriveExactly)
{
    const NameCase& c = GetParam();
    SmtpTestServer smtp(server());
    MailMessage sent = message({attachment(c.fileName, 1000)});
    sent.subject = c.subject;
    const auto error = send(profile(smtp.port()), sent);
    ASSERT_FALSE(error) << error->describe();
    const auto received = m_mail.message(1);
    EXPECT_EQ(received.field("subject"), c.expectedSubject);
    EXPECT_EQ(received.field("attachment-1.name"), c.expectedFileName);
    EXPECT_EQ(received.field("defects"), "");
    EXPECT_LE(std::stoi(received.field("longest-subject-line")), 78);
    EXPECT_LE(std::stoi(received.field("longest-disposition-line")), 78);
    // A line break in a name never becomes a header of its own.
    EXPECT_EQ(received.field("to"), "bob@example.org");
}

// In the Windows-1252 case \xe9 is a lone byte, expected back as é; the full stop behind it ends
// the escape, where a hex digit would be taken into it. In the last case the CRLF must come back
// as part of the name.
INSTANTIATE_TEST_SUITE_P(
    Names, MessageDeliveryNameTest,
    testing::Values(
        NameCase{"Plain", "Movie.avi - Chunk 3 of 12", "Chunk3", "Movie.avi - Chunk 3 of 12",
                 "Chunk3"},
        NameCase{"NonAsciiAndLong",
                 "Größe der Übertragung – ein sehr langer Filmtitel ☃ über viele Wörter.mkv - "
                 "Chunk 1200 of 1500",
                 "Résumé «final» ☃.pdf",
                 "Größe der Übertragung – ein sehr langer Filmtitel ☃ über viele Wörter.mkv - "
                 "Chunk 1200 of 1500",
                 "Résumé «final» ☃.pdf"},
        NameCase{"Windows1252Bytes", "caf\xe9.avi - Chunk 1 of 2", "caf\xe9.avi",
                 "café.avi - Chunk 1 of 2", "café.avi"},
        NameCase{"QuotesAndBlanks", "a \"b\" c - Chunk 1 of 1", "my \"best\" film.avi",
                 "a \"b\" c - Chunk 1 of 1", "my \"best\" film.avi"},
        NameCase{"LineBreak", "x\r\nTo: eve@example.org - Chunk 1 of 1", "x\r\nTo: eve",
                 "x\r\nTo: eve@example.org - Chunk 1 of 1", "x\r\nTo: eve"}),
    [](const testing::TestParamInfo<NameCase>& each) { return each.param.label; });

struct FailureCase
{
    const char* label;
    std::vector<std::string> serverOptions;
    long long attachmentLength;
    const char* expected;
};

class MessageDeliveryFailureTest : public MessageDeliveryTest,
                                   public testing::WithParamInterface<FailureCase>
{
};

TEST_P(MessageDeliveryFailureTest, EndsWithTheServersReason)
{
    const FailureCase& c = GetParam();
    SmtpTestServer smtp(server(c.serverOptions));
    const auto error =
        send(profile(smtp.port()), message({attachment("Chunk1", c.attachmentLength)}));
    // The checks below need an error to look into. It has to name the recipient and the reason
    // without repeating the password, and a message broken off half way must not count as
    // received.
    ASSERT_TRUE(error);
    EXPECT_EQ(mailErrorNumber(*error), kMailFailure);
    EXPECT_NE(error->describe().find(c.expected), std::string::npos) << error->describe();
    EXPECT_NE(error->describe().find("bob@example.org"), std::string::npos) << error->describe();
    EXPECT_EQ(error->describe().find(kMailTestPassword), std::string::npos);
    EXPECT_EQ(m_mail.count(), 0);
}

// 20000 bytes exceed the limit of 10000 even before base64 adds a third. 200000 bytes encode to
// over 270000, so a connection dropped after 30000 breaks in the middle of the attachment.
INSTANTIATE_TEST_SUITE_P(
    Servers, MessageDeliveryFailureTest,
    testing::Values(
        FailureCase{"RefusedRecipient", {"--refuse", "bob@example.org"}, 100, "550 5.1.1"},
        // Refused at MAIL FROM by the declared size, before any byte of it.
        FailureCase{"OverTheSizeLimit", {"--size-limit", "10000"}, 20000, "552"},
        FailureCase{
            "DropsMidAttachment", {"--drop-after", "30000"}, 200000, "did not take the message"}),
    [](const testing::TestParamInfo<FailureCase>& each) { return each.param.label; });

TEST_F(MessageDeliveryTest, WrongPasswordIsARefusedLogon)
{
    SmtpTestServer smtp(server());
    MailProfile wrong = profile(smtp.port());
    wrong.password = "wrong horse";
    const auto error = send(wrong, message());
    ASSERT_TRUE(error);
    // A refused logon has a number of its own, so a caller can tell it from other failures; 535 is
    // SMTP's reply code for it.
    EXPECT_EQ(mailErrorNumber(*error), kMailLogonFailed);
    EXPECT_EQ(error->describe().substr(0, 3), "535") << error->describe();
    EXPECT_EQ(error->describe().find("wrong horse"), std::string::npos);
    EXPECT_EQ(m_mail.count(), 0);
}

TEST_F(MessageDeliveryTest, CancelEndsASendThatHangs)
{
    // send() would wait for the end, so its steps are written out here to fit a cancel between
    // start and wait. The cancel may arrive before or after the worker has connected, and both
    // must end as kMailCancelled.
    SmtpTestServer smtp({"--silent"});
    m_delivery = std::make_shared<MessageDelivery>(profile(smtp.port()), message());
    ASSERT_TRUE(m_delivery->prepare().ok());
    const auto id = m_worker.start(m_delivery);
    m_worker.cancel(id);
    m_worker.wait(id);
    ASSERT_FALSE(m_delivery->outcome().ok());
    EXPECT_EQ(mailErrorNumber(m_delivery->outcome().error()), kMailCancelled);
}

TEST_F(MessageDeliveryTest, NothingIsSentForBadInput)
{
    // Opening a named pipe for reading blocks until someone opens it for writing, so prepare() has
    // to refuse it and not hang on it.
    const std::string fifo = m_folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        MailMessage message;
        std::string from;
        const char* expected;
    };
    const std::vector<Case> cases{
        {message({{m_folder.file("missing"), "Chunk1"}}), "alice@example.org",
         "Chunk1 cannot be read"},
        {message({{fifo, "Chunk2"}}), "alice@example.org", "Chunk2 cannot be read"},
        {MailMessage{"bob@example.org\r\nBcc: eve@example.org", "s", "t", {}}, "alice@example.org",
         "is no e-mail address"},
        {message(), "alice@example.org>\r\nBcc: eve@example.org", "is no e-mail address"},
    };
    for (const Case& c : cases) {
        // No server is started here; only prepare() is called, so the refusal has to come before
        // any connection. An address with a line break must be refused, or its second line could
        // pass as a header.
        MailProfile used = profile(25);
        used.from = c.from;
        MessageDelivery delivery(used, c.message);
        const auto error = failureOf(delivery.prepare());
        ASSERT_TRUE(error) << c.expected;
        EXPECT_NE(error->describe().find(c.expected), std::string::npos) << error->describe();
    }
}

} // namespace
