/*
 * Tests the mailing of a chunk set end to end: ChunkMailer hands its messages to TestHost, which
 * passes them through a MessageSender to a local SmtpTestServer, and the assertions read back what
 * that server saved. The fixture writes the input files, startServer builds server, sender and
 * host in that order, and mailSet reports three chunks and then the finished set. Parameterised
 * suites vary the mode, the kit and the recovery count, while single tests cover connection reuse,
 * cancelling and refusal. mailMode and checkRunSize are tested without a server. m_sender and
 * m_host stay null until startServer has run.
 */
#include "mail/ChunkMailer.h"
#include "mail/MessageSender.h"
#include "mail/RunSizeCheck.h"
#include "tests/mail/MailTestSetup.h"
#include "tests/mail/ReceivedMail.h"
#include "tests/mail/SmtpTestServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using quarvel::core::KitChoice;
using quarvel::mail::checkRunSize;
using quarvel::mail::ChunkMailer;
using quarvel::mail::ChunkMailHost;
using quarvel::mail::ChunkMailRequest;
using quarvel::mail::kMailCancelled;
using quarvel::mail::mailErrorNumber;
using quarvel::mail::MailMessage;
using quarvel::mail::MailMode;
using quarvel::mail::mailMode;
using quarvel::mail::MailProfile;
using quarvel::mail::MessageSender;
using quarvel::test::failureOf;
using quarvel::test::readWholeFile;
using quarvel::test::ReceivedMail;
using quarvel::test::SmtpTestServer;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
using quarvel::transfer::TransferWorker;

namespace {

// Expected when every program of the chosen kit is attached. These literals are compared whole
// with the mail that arrives, so spacing counts, including the five leading blanks.
const std::string kTextA =
    "     These are additional files that are required for the file slices you have been "
    "receiving.  Place both of these files into the save directory as the 'Chunk' files and "
    "double click the 'Mendrel.exe program to rebuild the original file.";
// Expected when both programs are asked for but only one is in the program folder, as in
// ChunkMailerShowTest, which writes Mendrel alone.
const std::string kTextB =
    "     These are additional files that are required for the file slices you have been "
    "receiving.  Save the attached files into the same directory as the 'Chunk' files and "
    "double click the 'Mendrel.exe program to rebuild the original file.";

// Follows text A or B whenever Mendrel is among the attachments; a Windows kit goes without it.
const std::string kLinuxSentence =
    "  On Linux, save 'Mendrel' into the same directory as the 'Chunk' files, make it executable "
    "with 'chmod +x Mendrel' and run it there to rebuild the original file.";

// Text A as a kit of three files reads it.
std::string textAForThreeFiles()
{
    // Works on a copy, since the kits of two files still compare with kTextA as it stands. The
    // word occurs once, so "Place both of these files" becomes "Place all of these files".
    std::string text = kTextA;
    text.replace(text.find("both"), 4, "all");
    return text + kLinuxSentence;
}

// Sends through a real server; the compose window answers as scripted.
class TestHost : public ChunkMailHost
{
public:
    // Keeps a reference only, so the sender must outlive the host.
    explicit TestHost(MessageSender& sender) : m_sender(sender) {}

    std::optional<MailMessage> compose(const MailMessage& message) override
    {
        // Recorded before the window can be closed, so a cancelled message is listed too.
        shown.push_back(message.subject);
        if (closeComposeWindow)
            return std::nullopt;
        // The tail is added to a copy that goes back to the mailer; finding it in the received
        // mail proves that the edited message was sent, not the one first composed.
        MailMessage edited = message;
        edited.text += editedTail;
        return edited;
    }
    quarvel::core::Status send(const MailMessage& message, bool newConnection) override
    {
        // The progress callback returns true throughout, so a send through this host is not
        // cancelled from here; newConnection is passed on as the mailer chose it.
        return m_sender.send(
            message, [](std::int64_t, std::int64_t) { return true; }, newConnection);
    }
    // Declining every retry makes a failed send come back as the mailer's error, where a test can
    // inspect it, instead of being repeated.
    bool retryAfterFailure(const quarvel::core::Error&) override { return false; }
    void missingAttachment(const std::string& text) override
    {
        // Counted as well as stored, so a test can tell one box naming two programs from two
        // boxes.
        ++missingBoxes;
        missingText = text;
    }

    std::vector<std::string> shown;
    bool closeComposeWindow = false;
    std::string editedTail;
    int missingBoxes = 0;
    std::string missingText;

private:
    MessageSender& m_sender;
};

// Shared ground for the mailing tests: a temporary folder with the inputs under work, the programs
// under program and the server's saved mail under received.
class ChunkMailerTest : public testing::Test
{
protected:
    ChunkMailerTest()
    {
        // The certificate has to exist before startServer, whose server arguments and mail profile
        // are both built from this folder.
        SmtpTestServer::makeCertificate(m_folder.path());
        for (const auto* folder : {"received", "work", "program"})
            std::filesystem::create_directory(m_folder.file(folder));
        // Chunks 1 and 2 get 5000 bytes and chunk 3 gets none, so the set also covers an empty
        // attachment. Each chunk has its own pattern number, which lets a comparison of contents
        // notice swapped chunks.
        for (int chunk = 1; chunk <= 3; ++chunk)
            writePatternFile(work("chunk" + std::to_string(chunk)), chunk == 3 ? 0 : 5000,
                             static_cast<unsigned>(chunk));
        // Stands in the work folder beside the chunks, not with the programs; the kit tests expect
        // it as the last attachment.
        writePatternFile(work("slice.dat"), 320, 7);
    }

    std::string work(const std::string& name) const { return m_folder.file("work/" + name); }
    std::string program(const std::string& name) const { return m_folder.file("program/" + name); }

    // Must run before a test dereferences m_sender or m_host. The caller owns the returned server
    // and has to hold it for as long as mail is sent; dropping the result would destroy the server
    // at once.
    std::unique_ptr<SmtpTestServer> startServer(std::vector<std::string> extra = {})
    {
        auto arguments = quarvel::test::tlsServerArguments(m_folder.path());
        arguments.insert(arguments.end(), {"--save", m_folder.file("received")});
        // A test's own options come after the common ones, for example "--size-limit" and its
        // value.
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto server = std::make_unique<SmtpTestServer>(arguments);
        // The port is known only once the server object exists, so the profile, the sender and the
        // host follow it.
        const MailProfile profile = quarvel::test::testMailProfile(server->port(), m_folder.path());
        m_sender = std::make_unique<MessageSender>(m_worker, profile);
        // Bound to the sender made just above. m_host is declared after m_sender, so it is
        // destroyed first and its reference stays valid.
        m_host = std::make_unique<TestHost>(*m_sender);
        return server;
    }

    // The program folder is empty unless a test fills it, so asking for both programs, the default
    // here, does not mean that both can be attached.
    ChunkMailRequest request(MailMode mode, KitChoice kit = KitChoice::Both) const
    {
        ChunkMailRequest mailed{mode,        "bob@example.org",     "Hello",
                                "Movie.avi", m_folder.file("work"), m_folder.file("program"),
                                kit};
        // Matches the 5000 bytes that the constructor gives the full chunks.
        mailed.sliceSize = 5000; // the last chunk is empty
        return mailed;
    }

    // The attachment names of message number, in order.
    std::vector<std::string> attachmentNames(int number) const
    {
        const auto message = m_mail.message(number);
        std::vector<std::string> names;
        // The server's fields count from 1, so two attachments are read from attachment-1.name and
        // attachment-2.name.
        for (int i = 1; i <= std::stoi(message.field("attachments")); ++i)
            names.push_back(message.field("attachment-" + std::to_string(i) + ".name"));
        return names;
    }

    // Mails the three chunks and the kit; the first failure, if any.
    std::optional<quarvel::core::Error> mailSet(ChunkMailer& mailer)
    {
        // Follows the order a run has to keep: each chunk is reported with its number and the
        // total, and setWritten comes last because it mails the recovery chunks and the kit. A
        // failing chunk ends the loop, so nothing after it is mailed.
        for (int chunk = 1; chunk <= 3; ++chunk) {
            if (auto error =
                    failureOf(mailer.chunkWritten(work("chunk" + std::to_string(chunk)), chunk, 3)))
                return error;
        }
        return failureOf(mailer.setWritten());
    }

    TempDir m_folder;
    // Reads the folder that startServer passes to the server as "--save", so a count of 0 also
    // holds for a test that starts no server.
    ReceivedMail m_mail{m_folder.file("received")};
    // Declared before m_sender, which is built on it, so that it is destroyed after the sender.
    TransferWorker m_worker;
    std::unique_ptr<MessageSender> m_sender;
    std::unique_ptr<TestHost> m_host;
};

TEST(MailModeTest, FollowsTheStoredSettings)
{
    // The third argument decides only when the first setting is "1" and the second is "0": false
    // then gives FirstAndLast and true gives ShowAll. With "1" in both settings it changes
    // nothing.
    EXPECT_EQ(mailMode("1", "1", false), MailMode::Immediately);
    EXPECT_EQ(mailMode("1", "1", true), MailMode::Immediately);
    EXPECT_EQ(mailMode("1", "0", false), MailMode::FirstAndLast);
    EXPECT_EQ(mailMode("1", "0", true), MailMode::ShowAll);
    // Only the exact text "1" is shown to switch mailing on; an empty value and "True" count as
    // off, even with the second setting at "1".
    for (const char* off : {"0", "2", "", "True"})
        EXPECT_EQ(mailMode(off, "1", false), MailMode::Off) << off;
}

// Belongs between text A and the Linux sentence, and only when the request has recovery chunks.
const std::string kRecoverySentence = "  Save the 'recovery' files into that directory as well: "
                                      "when 'Chunk' files are missing or damaged, they are "
                                      "rebuilt from the recovery files.";

// The parameter is the number of recovery chunks, 0 or 2.
class ChunkMailerOrderTest : public ChunkMailerTest, public testing::WithParamInterface<int>
{
};

// The chunks, then the recovery chunks of a set that has them, then the kit.
TEST_P(ChunkMailerOrderTest, ThreeChunksSentImmediatelyComeInOrderBeforeTheKit)
{
    const int recoveryCount = GetParam();
    // Pattern numbers 21 and 22 keep the recovery files distinct from the chunks, which use 1 to
    // 3, and from the programs, which use 11 and 12.
    for (int recovery = 1; recovery <= recoveryCount; ++recovery)
        writePatternFile(work("recovery" + std::to_string(recovery)), 5000,
                         static_cast<unsigned>(20 + recovery));
    writePatternFile(program("Mendrel.exe"), 3000, 11);
    writePatternFile(program("Mendrel"), 4000, 12);
    const auto server = startServer();
    ChunkMailRequest mailed = request(MailMode::Immediately);
    // The mailer learns of recovery chunks from this count alone; mailSet reports only the three
    // ordinary chunks, and setWritten finds the others in the work folder.
    mailed.recoveryCount = recoveryCount;
    ChunkMailer mailer(mailed, *m_host);
    const auto error = mailSet(mailer);
    ASSERT_FALSE(error) << error->describe();
    EXPECT_TRUE(m_host->shown.empty());
    EXPECT_EQ(m_host->missingBoxes, 0);
    // Three chunks, the recovery chunks and one kit: 4 messages for a count of 0 and 6 for a count
    // of 2. An ASSERT, because the code below reads messages by number.
    ASSERT_EQ(m_mail.count(), 4 + recoveryCount);

    // Checks one message that carries a single file. The ASSERT inside leaves only the lambda, so
    // the remaining pieces are still checked after a failure.
    const auto expectPiece = [&](int number, const std::string& subject,
                                 const std::string& attachment, const std::string& path) {
        const auto message = m_mail.message(number);
        EXPECT_EQ(message.field("subject"), subject);
        // The request says "Hello"; the mailer puts one blank before it.
        EXPECT_EQ(message.field("text"), " Hello");
        EXPECT_EQ(message.field("to"), "bob@example.org");
        ASSERT_EQ(message.field("attachments"), "1");
        EXPECT_EQ(message.field("attachment-1.name"), attachment);
        // Comparing inside EXPECT_TRUE prints the subject on a mismatch instead of thousands of
        // pattern bytes.
        EXPECT_TRUE(message.field("attachment-1.bin") == readWholeFile(path)) << subject;
    };
    for (int chunk = 1; chunk <= 3; ++chunk) {
        const std::string n = std::to_string(chunk);
        expectPiece(chunk, "Movie.avi - Chunk " + n + " of 3", "Chunk" + n, work("chunk" + n));
    }
    for (int recovery = 1; recovery <= recoveryCount; ++recovery) {
        const std::string n = std::to_string(recovery);
        // Recovery chunks are numbered from 1 in their subjects but arrive after the chunks: with
        // two of them, "Recovery 1 of 2" is message 4 and the kit is message 6.
        expectPiece(3 + recovery,
                    "Movie.avi - Recovery " + n + " of " + std::to_string(recoveryCount),
                    "recovery" + n, work("recovery" + n));
    }
    const auto kit = m_mail.message(4 + recoveryCount);
    EXPECT_EQ(kit.field("subject"), "Movie.avi - Additional files");
    std::string text = textAForThreeFiles();
    // Inserted where the Linux sentence starts, which gives text A, then recovery, then Linux.
    if (recoveryCount > 0)
        text.insert(text.find(kLinuxSentence), kRecoverySentence);
    EXPECT_EQ(kit.field("text"), text);
    ASSERT_EQ(kit.field("attachments"), "3");
    // The order matters: each entry is compared with the attachment of the same position, Windows
    // program first and slice.dat last.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Mendrel.exe", program("Mendrel.exe")},
        {"Mendrel", program("Mendrel")},
        {"slice.dat", work("slice.dat")}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(kit.field("attachment-" + n + ".name"), expected[i].first);
        EXPECT_TRUE(kit.field("attachment-" + n + ".bin") == readWholeFile(expected[i].second))
            << expected[i].first;
    }
}

// The name generator gives the two runs the suffixes None and 2.
INSTANTIATE_TEST_SUITE_P(RecoveryChunks, ChunkMailerOrderTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& each) {
                             return each.param == 0 ? std::string("None")
                                                    : std::to_string(each.param);
                         });

// One kit choice with the attachments and the text expected for it. The label becomes part of the
// test's name, so it must be unique and hold only letters, digits or underscores.
struct KitCase
{
    const char* label;
    KitChoice kit;
    std::vector<std::string> attachments;
    std::string text;
};

class ChunkMailerKitTest : public ChunkMailerTest, public testing::WithParamInterface<KitCase>
{
};

TEST_P(ChunkMailerKitTest, CarriesTheChosenProgramsAndSaysHowToStartThem)
{
    // Both programs are written for every case, so one that is left out was left out by the kit
    // choice and not because its file was missing.
    writePatternFile(program("Mendrel.exe"), 3000, 11);
    writePatternFile(program("Mendrel"), 4000, 12);
    const auto server = startServer();
    ChunkMailer mailer(request(MailMode::Immediately, GetParam().kit), *m_host);
    // No chunk is reported first, so the kit is the only mail and has number 1.
    const auto error = failureOf(mailer.setWritten());
    ASSERT_FALSE(error) << error->describe();
    EXPECT_EQ(m_host->missingBoxes, 0);
    ASSERT_EQ(m_mail.count(), 1);
    EXPECT_EQ(m_mail.message(1).field("text"), GetParam().text);
    EXPECT_EQ(attachmentNames(1), GetParam().attachments);
}

// A kit with one program has two files and keeps the word "both"; the kit with two programs has
// three files and reads "all".
INSTANTIATE_TEST_SUITE_P(
    Kits, ChunkMailerKitTest,
    testing::Values(
        KitCase{"Windows", KitChoice::Windows, {"Mendrel.exe", "slice.dat"}, kTextA},
        KitCase{"Linux", KitChoice::Linux, {"Mendrel", "slice.dat"}, kTextA + kLinuxSentence},
        KitCase{"Both",
                KitChoice::Both,
                {"Mendrel.exe", "Mendrel", "slice.dat"},
                textAForThreeFiles()}),
    [](const testing::TestParamInfo<KitCase>& each) { return each.param.label; });

// The programs as built, beside this test's program folder.
TEST_F(ChunkMailerTest, TheBuiltKitPassesATenMegabyteServer)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers make the built programs several times the size of those "
                    "that travel";
#endif
    constexpr std::int64_t kLimit = 10'000'000;
    // Server and checkRunSize get the same limit, so the predicted fit is confirmed by a real
    // delivery.
    const auto server = startServer({"--size-limit", std::to_string(kLimit)});
    ChunkMailRequest mailed = request(MailMode::Immediately);
    // Only the programs come from the build; slice.dat is still the fixture's file in the work
    // folder.
    mailed.programDir = QUARVEL_BUILT_PROGRAM_DIR;
    const auto check = checkRunSize(kLimit, "alice@example.org", mailed, 1'000'000, 3);
    EXPECT_TRUE(check.kitFits) << check.kitMessageBytes;
    ChunkMailer mailer(mailed, *m_host);
    const auto error = failureOf(mailer.setWritten());
    ASSERT_FALSE(error) << error->describe();
    ASSERT_EQ(m_mail.count(), 1);
    const auto names = attachmentNames(1);
    // Guards the index from the end below, which would reach outside the vector with fewer than
    // two names.
    ASSERT_GE(names.size(), 2u);
    // Counting from the end works with and without Mendrel.exe, because slice.dat is last and
    // Mendrel stands before it. With three names Mendrel is attachment 2, with two it is
    // attachment 1, so its number is the size less one.
    EXPECT_EQ(names.end()[-2], "Mendrel");
    EXPECT_TRUE(
        m_mail.message(1).field("attachment-" + std::to_string(names.size() - 1) + ".bin") ==
        readWholeFile(std::string(QUARVEL_BUILT_PROGRAM_DIR) + "/Mendrel"));
}

// A mode with the subjects expected in the compose window, in order.
struct ShowCase
{
    const char* label;
    MailMode mode;
    std::vector<std::string> shown;
};

class ChunkMailerShowTest : public ChunkMailerTest, public testing::WithParamInterface<ShowCase>
{
};

TEST_P(ChunkMailerShowTest, ShowsTheMessagesTheSettingsName)
{
    // With Mendrel.exe absent from a kit that asks for both, the kit mail carries two files and
    // uses text B.
    writePatternFile(program("Mendrel"), 4000, 12);
    const auto server = startServer();
    m_host->editedTail = " (edited)";
    ChunkMailer mailer(request(GetParam().mode), *m_host);
    const auto error = mailSet(mailer);
    ASSERT_FALSE(error) << error->describe();
    EXPECT_EQ(m_host->shown, GetParam().shown);
    // All four messages arrive in either mode; the mode decides only which of them pass through
    // the window.
    ASSERT_EQ(m_mail.count(), 4);
    // What the user sent from the window is what arrives.
    EXPECT_EQ(m_mail.message(1).field("text"), " Hello (edited)");
    // The first and the last message are the ones shown in both modes, so the edited tail can be
    // expected on messages 1 and 4 whatever the parameter.
    EXPECT_EQ(m_mail.message(4).field("text"), kTextB + kLinuxSentence + " (edited)");
    const auto kit = m_mail.message(4);
    ASSERT_EQ(kit.field("attachments"), "2");
    EXPECT_EQ(kit.field("attachment-1.name"), "Mendrel");
    EXPECT_EQ(kit.field("attachment-2.name"), "slice.dat");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ChunkMailerShowTest,
    testing::Values(ShowCase{"FirstAndLast",
                             MailMode::FirstAndLast,
                             {"Movie.avi - Chunk 1 of 3", "Movie.avi - Additional files"}},
                    ShowCase{"ShowAll",
                             MailMode::ShowAll,
                             {"Movie.avi - Chunk 1 of 3", "Movie.avi - Chunk 2 of 3",
                              "Movie.avi - Chunk 3 of 3", "Movie.avi - Additional files"}}),
    [](const testing::TestParamInfo<ShowCase>& each) { return each.param.label; });

// Progress callback for calls that should run to their end; returning false would cancel them, as
// CancelEndsAQuitThatHangs does.
bool keepWaiting(std::int64_t, std::int64_t)
{
    return true;
}

// The lines of the server's command log (--log).
std::vector<std::string> logLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream log(readWholeFile(path));
    // An empty log gives no lines, and a last line without a line break still counts.
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ChunkMailerTest, ARunSignsOnOnceAndResetsBetweenMessages)
{
    writePatternFile(program("Mendrel"), 4000, 12);
    const auto server = startServer({"--log", m_folder.file("commands.log")});
    // Signs on before the mailer exists; the single AUTH in the log shows that the messages reuse
    // this connection.
    ASSERT_TRUE(m_sender->open(keepWaiting).ok());
    ChunkMailer mailer(request(MailMode::Immediately), *m_host);
    const auto error = mailSet(mailer);
    ASSERT_FALSE(error) << error->describe();
    // Closing comes before the log is read, since it is what puts QUIT there.
    EXPECT_TRUE(m_sender->close([](std::int64_t, std::int64_t) { return true; }).ok());
    ASSERT_EQ(m_mail.count(), 4);
    // Four messages need three resets, one between each pair, and none before the first or after
    // the last.
    EXPECT_EQ(logLines(m_folder.file("commands.log")),
              (std::vector<std::string>{"AUTH", "DATA", "RSET", "DATA", "RSET", "DATA", "RSET",
                                        "DATA", "QUIT"}));
}

// The limit a run checks is the one its own connection announced, not one
// read at an earlier sign-on.
TEST_F(ChunkMailerTest, EachRunReadsTheSizeLimitOnItsOwnConnection)
{
    const std::string limitFile = m_folder.file("size-limit");
    quarvel::test::writeTextFile(limitFile, "50000");
    const auto server = startServer({"--size-limit-file", limitFile});
    ASSERT_TRUE(m_sender->open(keepWaiting).ok());
    EXPECT_EQ(m_sender->sizeLimit(), 50000);

    // The first sender is still open when the file changes, so 20000 can only come from the
    // sign-on of nextRun.
    quarvel::test::writeTextFile(limitFile, "20000");
    TransferWorker nextWorker;
    MessageSender nextRun(nextWorker, m_sender->profile());
    ASSERT_TRUE(nextRun.open(keepWaiting).ok());
    EXPECT_EQ(nextRun.sizeLimit(), 20000);
}

TEST_F(ChunkMailerTest, AConnectionTheServerClosedIsOpenedAgain)
{
    const auto server =
        startServer({"--hang-up-after-message", "--log", m_folder.file("commands.log")});
    ChunkMailer mailer(request(MailMode::Immediately), *m_host);
    for (int chunk = 1; chunk <= 2; ++chunk) {
        const auto error =
            failureOf(mailer.chunkWritten(work("chunk" + std::to_string(chunk)), chunk, 3));
        ASSERT_FALSE(error) << error->describe();
    }
    ASSERT_EQ(m_mail.count(), 2);
    // The second AUTH is the new sign-on. No RSET comes before the second DATA, because a fresh
    // connection has nothing to reset. TestHost declines retries, so the mailer has to recover
    // without the host's consent.
    EXPECT_EQ(logLines(m_folder.file("commands.log")),
              (std::vector<std::string>{"AUTH", "DATA", "AUTH", "DATA"}));
}

// Without the cancel reaching it, the QUIT would wait for the hour the
// limits allow, and the test would run out of time.
TEST_F(ChunkMailerTest, CancelEndsAQuitThatHangs)
{
    const auto server = startServer({"--stall-quit"});
    // Has limits of its own, 3600 seconds for the later two, so that a timeout cannot end the wait
    // in place of the cancel.
    MessageSender patient(m_worker, quarvel::test::testMailProfile(server->port(), m_folder.path()),
                          quarvel::mail::MailLimits{30, 3600, 3600});
    const auto keepWaiting = [](std::int64_t, std::int64_t) { return true; };
    // A message has to go through first, so that there is an open connection to quit.
    ASSERT_TRUE(patient.send(MailMessage{"bob@example.org", "s", "t", {}}, keepWaiting).ok());
    int polls = 0;
    // The callback returns true for polls 1 and 2 and false for poll 3, so the cancel comes while
    // the QUIT is already waiting.
    const auto closed =
        failureOf(patient.close([&](std::int64_t, std::int64_t) { return ++polls < 3; }));
    ASSERT_TRUE(closed);
    EXPECT_EQ(mailErrorNumber(*closed), kMailCancelled) << closed->describe();
    // The message was delivered before the QUIT, so cancelling does not take it back.
    EXPECT_EQ(m_mail.count(), 1);
}

TEST_F(ChunkMailerTest, AClosedComposeWindowEndsTheMailing)
{
    const auto server = startServer();
    m_host->closeComposeWindow = true;
    ChunkMailer mailer(request(MailMode::FirstAndLast), *m_host);
    // In FirstAndLast mode chunk 1 is shown, so the closed window is met on the first call. It
    // counts as a cancel and not as a mail failure, and nothing reaches the server.
    const auto error = failureOf(mailer.chunkWritten(work("chunk1"), 1, 3));
    ASSERT_TRUE(error);
    EXPECT_EQ(mailErrorNumber(*error), kMailCancelled);
    EXPECT_NE(error->describe().find("chunk 1 of 3"), std::string::npos) << error->describe();
    EXPECT_EQ(m_mail.count(), 0);
}

// A kit choice with the exact box text expected when none of its programs exist.
struct MissingCase
{
    const char* label;
    KitChoice kit;
    std::string text;
};

class ChunkMailerMissingTest : public ChunkMailerTest,
                               public testing::WithParamInterface<MissingCase>
{
};

// The box names the programs of the kit that was asked for.
TEST_P(ChunkMailerMissingTest, WithoutAnyRebuildProgramTheBoxShowsAndSliceDatTravelsAlone)
{
    const auto server = startServer();
    ChunkMailer mailer(request(MailMode::Immediately, GetParam().kit), *m_host);
    // The program folder is left empty. That is no error: the box is shown and the kit mail still
    // goes out with slice.dat.
    const auto error = failureOf(mailer.setWritten());
    ASSERT_FALSE(error) << error->describe();
    EXPECT_EQ(m_host->missingBoxes, 1);
    EXPECT_EQ(m_host->missingText, GetParam().text);
    const auto kit = m_mail.message(1);
    ASSERT_EQ(kit.field("attachments"), "1");
    EXPECT_EQ(kit.field("attachment-1.name"), "slice.dat");
}

// One missing program is described in the singular ("it does not exist", "this file"), two in the
// plural ("they do not exist", "these files"), and both share one box.
INSTANTIATE_TEST_SUITE_P(
    Kits, ChunkMailerMissingTest,
    testing::Values(
        MissingCase{"Windows", KitChoice::Windows,
                    "I was unable to attach the 'Mendrel.exe' program to the email because it "
                    "does not exist in the current directory\nYou must email this file manually"},
        MissingCase{"Linux", KitChoice::Linux,
                    "I was unable to attach the 'Mendrel' program to the email because it does "
                    "not exist in the current directory\nYou must email this file manually"},
        MissingCase{"Both", KitChoice::Both,
                    "I was unable to attach the 'Mendrel.exe' and 'Mendrel' programs to the "
                    "email because they do not exist in the current directory\nYou must email "
                    "these files manually"}),
    [](const testing::TestParamInfo<MissingCase>& each) { return each.param.label; });

TEST_F(ChunkMailerTest, ARefusedMessageNamesTheChunkAndTheServersReason)
{
    const auto server = startServer({"--refuse", "bob@example.org"});
    ChunkMailer mailer(request(MailMode::Immediately), *m_host);
    // Chunk 2 is reported without chunk 1, so the number in the error comes from this call and not
    // from a count of earlier ones.
    const auto error = failureOf(mailer.chunkWritten(work("chunk2"), 2, 3));
    ASSERT_TRUE(error);
    // Searching backwards from position 0 matches only at the start, so this checks a prefix; the
    // server's 550 may stand anywhere after it.
    EXPECT_EQ(error->describe().rfind("Mailing chunk 2 of 3 failed: ", 0), 0u) << error->describe();
    EXPECT_NE(error->describe().find("550"), std::string::npos) << error->describe();
}

TEST_F(ChunkMailerTest, OffMailsNothing)
{
    // Uses a default profile and no server, so an attempt to send would come back as an error from
    // mailSet. m_host cannot be used here, because startServer has not run.
    MessageSender sender(m_worker, MailProfile{});
    TestHost quiet(sender);
    ChunkMailer mailer(request(MailMode::Off), quiet);
    EXPECT_FALSE(mailSet(mailer));
    EXPECT_TRUE(quiet.shown.empty());
    EXPECT_EQ(quiet.missingBoxes, 0);
    EXPECT_EQ(m_mail.count(), 0);
}

TEST_F(ChunkMailerTest, TheServersSizeLimitIsCheckedBeforeTheRun)
{
    constexpr std::int64_t kLimit = 100000;
    const ChunkMailRequest mailed = request(MailMode::Immediately);
    // The limit allows roughly 100000 * 57 / 78 = 73076 bytes of file before headers, so a slice
    // of 50000 fits and one of 80000, tried below, does not.
    const auto fitting = checkRunSize(kLimit, "alice@example.org", mailed, 50000, 3);
    EXPECT_TRUE(fitting.chunksFit);
    EXPECT_TRUE(fitting.kitFits);
    // Base64 takes 78 characters per 57 bytes; a few headers besides.
    EXPECT_GT(fitting.largestSlice, kLimit * 57 / 78 - 4096);
    EXPECT_LT(fitting.largestSlice, kLimit * 57 / 78);

    const auto tooLarge = checkRunSize(kLimit, "alice@example.org", mailed, 80000, 3);
    EXPECT_FALSE(tooLarge.chunksFit);
    // The largest slice depends on the limit and the message around it, not on the slice size
    // asked for.
    EXPECT_EQ(tooLarge.largestSlice, fitting.largestSlice);

    // Recovery chunks lengthen slice.dat by their digests.
    const auto recovery =
        quarvel::core::layOutRecovery(3, {quarvel::core::RecoveryRequest::Kind::Count, 3});
    ASSERT_TRUE(recovery);
    const auto withRecovery =
        checkRunSize(kLimit, "alice@example.org", mailed, 50000, 3, recovery.value());
    // Three digests of 16 bytes are 48 bytes, which Base64 with line ends turns into about 65
    // characters.
    EXPECT_GE(withRecovery.kitMessageBytes, fitting.kitMessageBytes + 3 * 16 * 78 / 57);
    // A recovery chunk's message, whose subject is the longer one here,
    // must fit as well.
    ChunkMailRequest recoveryMailed = mailed;
    // Both requests get the same recovery layout and differ only in recoveryCount, so the smaller
    // slice below is due to the recovery messages alone. "M - Recovery 3 of 3" is three characters
    // longer than "M - Chunk 3 of 3".
    recoveryMailed.sourceName = "M";
    recoveryMailed.recoveryCount = 3;
    ChunkMailRequest chunksOnly = recoveryMailed;
    chunksOnly.recoveryCount = 0;
    const auto withoutRecoveryMessages =
        checkRunSize(kLimit, "alice@example.org", chunksOnly, 50000, 3, recovery.value());
    const auto withRecoveryMessages =
        checkRunSize(kLimit, "alice@example.org", recoveryMailed, 50000, 3, recovery.value());
    EXPECT_LT(withRecoveryMessages.largestSlice, withoutRecoveryMessages.largestSlice);

    // The same request passed before this file existed, so the program folder is looked at on each
    // call. 90000 bytes encode to about 123157, which is over the limit of 100000.
    writePatternFile(program("Mendrel"), 90000, 12);
    const auto heavyKit = checkRunSize(kLimit, "alice@example.org", mailed, 50000, 3);
    EXPECT_FALSE(heavyKit.kitFits);
    EXPECT_GT(heavyKit.kitMessageBytes, 90000 * 78 / 57);
}

} // namespace
