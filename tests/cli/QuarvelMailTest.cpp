/*
 * Runs the program against an SMTP server started for the test and checks a run from three sides:
 * its exit status and output, the messages the server saved, and the files left in the work
 * folder. startServer comes before the first run that mails, because it also stores the profile
 * with the server's port, which is known only then. After that a test either slices and mails in
 * one run, or slices first and mails the finished set with a second command. Passwords must not
 * show up in what the program prints.
 */
#include "tests/cli/CaseLabel.h"
#include "tests/cli/QuarvelHome.h"
#include "tests/cli/SpoiledSetFile.h"
#include "tests/mail/MailTestSetup.h"
#include "tests/mail/ReceivedMail.h"
#include "tests/mail/SmtpTestServer.h"
#include "tests/support/TempDir.h"

#include "settings/MailProfileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using quarvel::test::kMailTestPassword;
using quarvel::test::readWholeFile;
using quarvel::test::ReceivedMail;
using quarvel::test::SmtpTestServer;
namespace fs = std::filesystem;

namespace {

// A 25,000-byte Movie.avi sliced at 10,000 bytes into three chunks, mailed
// through a real server that takes STARTTLS and alice's login only and saves
// what it accepts.
class QuarvelMailTest : public testing::Test
{
protected:
    QuarvelMailTest()
    {
        SmtpTestServer::makeCertificate(m_folder.path());
        fs::create_directory(m_folder.file("received"));
        quarvel::test::writePatternFile(source, 25000);
        home.set({{"AdditionalMessage", "Hello"}});
    }

    // Starts the server with extra arguments; the stored profile names it,
    // with storedPassword kept (none when empty).
    void startServer(const std::vector<std::string>& extra, const std::string& storedPassword)
    {
        auto arguments = quarvel::test::tlsServerArguments(m_folder.path());
        // Room for the kit of a sanitizer build, whose programs are several
        // times their shipped size; a case that tests the limit gives its own.
        arguments.insert(arguments.end(),
                         {"--save", m_folder.file("received"), "--size-limit", "67108864"});
        // Added after the defaults, so that a case's own "--size-limit" takes the place of the one
        // above.
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // When a test calls this again, the new server is started before the old one goes, and the
        // profile saved below then names the new port.
        m_server = std::make_unique<SmtpTestServer>(arguments);
        auto profile = quarvel::test::testMailProfile(m_server->port(), m_folder.path());
        profile.password = storedPassword;
        // With no stored password the profile says so too, which leaves QUARVEL_SMTP_PASSWORD as
        // the one source in the case "FromTheEnvironment".
        profile.rememberPassword = !storedPassword.empty();
        auto store = home.store();
        quarvel::settings::saveMailProfile(store, profile);
    }

    // Slices source into work and mails the set in the same run. A recoveryCount of 0 leaves the
    // --recovery option out altogether.
    quarvel::test::ProcessResult slice(const std::string& mailTo,
                                       const std::vector<std::string>& environment,
                                       int recoveryCount = 0)
    {
        std::vector<std::string> words{"slice", source,  "--size",    "10000", "--dir",
                                       work,    "--yes", "--mail-to", mailTo};
        if (recoveryCount > 0)
            words.insert(words.end(), {"--recovery", std::to_string(recoveryCount)});
        return home.run(words, environment);
    }

    std::string chunk(int number) const { return work + "/chunk" + std::to_string(number); }

    // Declared first because source, work and mail take their paths from it while they are built.
    // Members go in the opposite order, so the server, declared last, is gone before the folder it
    // saves into.
    quarvel::test::TempDir m_folder;
    const std::string source = m_folder.file("Movie.avi");
    const std::string work = m_folder.file("work");
    quarvel::test::QuarvelHome home;
    const ReceivedMail mail{m_folder.file("received")};

private:
    std::unique_ptr<SmtpTestServer> m_server;
};

// The rebuild programs beside quarvel travel with slice.dat; which of them
// lie there depends on the build.
std::vector<std::pair<std::string, std::string>> expectedKit(const std::string& quarvel,
                                                             const std::string& work)
{
    // Looks beside the program that is really run, so for a copy placed on its own the kit comes
    // down to slice.dat.
    const fs::path programDir = fs::path(quarvel).parent_path();
    // The name a file is attached under, then the path its bytes are compared with, in the order
    // the attachments must have.
    std::vector<std::pair<std::string, std::string>> kit;
    for (const char* program : {"Mendrel.exe", "Mendrel"})
        if (fs::is_regular_file(programDir / program))
            kit.emplace_back(program, (programDir / program).string());
    kit.emplace_back("slice.dat", work + "/slice.dat");
    return kit;
}

// password must not be empty: an empty string is found at position 0 of any output, so the check
// would fail every time.
void expectNoPassword(const quarvel::test::ProcessResult& run, const std::string& password)
{
    for (const std::string* output : {&run.out, &run.err})
        EXPECT_EQ(output->find(password), std::string::npos) << *output;
}

struct SendCase
{
    const char* label;
    std::string stored;
    std::string environment; // QUARVEL_SMTP_PASSWORD; unset when empty
    bool programAlone;       // quarvel copied where no rebuild program lies
    int recoveryCount = 0;   // --recovery
};

class QuarvelMailSendTest : public QuarvelMailTest, public testing::WithParamInterface<SendCase>
{
};

TEST_P(QuarvelMailSendTest, MailsEveryChunkThenTheAdditionalFiles)
{
    const SendCase& given = GetParam();
    if (given.programAlone) {
        // Set before slice is called, since run() starts whatever program names; expectedKit later
        // looks beside the same path.
        home.program = quarvel::test::copyQuarvelInto(home.dir.path());
    }
    startServer({}, given.stored);
    std::vector<std::string> environment;
    if (!given.environment.empty())
        environment.push_back("QUARVEL_SMTP_PASSWORD=" + given.environment);

    const auto run = slice("bob@example.org", environment, given.recoveryCount);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Three chunks, the recovery chunks and one message with the additional files: with 2 recovery
    // chunks that is 3 + 2 + 1 = 6. The test stops here on a wrong count, before it reads messages
    // that may not exist.
    ASSERT_EQ(mail.count(), 4 + given.recoveryCount);
    // Collects the expected standard output while the messages are checked, in the order of
    // sending, and is compared as a whole at the end.
    std::string lines;
    for (int number = 1; number <= 3; ++number) {
        const auto message = mail.message(number);
        const std::string subject = "Movie.avi - Chunk " + std::to_string(number) + " of 3";
        lines += subject + ": mailed to bob@example.org\n";
        EXPECT_EQ(message.field("subject"), subject);
        // The AdditionalMessage set in the constructor, with one space before it.
        EXPECT_EQ(message.field("text"), " Hello");
        ASSERT_EQ(message.field("attachments"), "1");
        // The attachment is called "Chunk1" while the file on disk is chunk1; a recovery chunk
        // travels under the name it has on disk.
        EXPECT_EQ(message.field("attachment-1.name"), "Chunk" + std::to_string(number));
        // On a mismatch EXPECT_TRUE prints only the number, where EXPECT_EQ would print the bytes
        // of both files.
        EXPECT_TRUE(message.field("attachment-1.bin") == readWholeFile(chunk(number))) << number;
    }
    for (int number = 1; number <= given.recoveryCount; ++number) {
        // Recovery messages come after the three chunks, so recovery 1 is message 4.
        const auto message = mail.message(3 + number);
        const std::string name = "recovery" + std::to_string(number);
        const std::string subject = "Movie.avi - Recovery " + std::to_string(number) + " of " +
                                    std::to_string(given.recoveryCount);
        lines += subject + ": mailed to bob@example.org\n";
        EXPECT_EQ(message.field("subject"), subject);
        EXPECT_EQ(message.field("attachment-1.name"), name);
        EXPECT_TRUE(message.field("attachment-1.bin") == readWholeFile(work + "/" + name)) << name;
    }
    const auto kit = mail.message(4 + given.recoveryCount);
    // The text speaks of 'recovery' files exactly when the set has some; comparing two truth
    // values checks both directions at once.
    EXPECT_EQ(kit.field("text").find("'recovery' files") != std::string::npos,
              given.recoveryCount > 0);
    lines += "Movie.avi - Additional files: mailed to bob@example.org\n";
    EXPECT_EQ(kit.field("subject"), "Movie.avi - Additional files");
    const auto expected = expectedKit(home.program, work);
    ASSERT_EQ(kit.field("attachments"), std::to_string(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(kit.field("attachment-" + n + ".name"), expected[i].first);
        EXPECT_TRUE(kit.field("attachment-" + n + ".bin") == readWholeFile(expected[i].second))
            << expected[i].first;
    }
    EXPECT_EQ(run.out, lines);
    // The user is told when no rebuild program travels with the set.
    EXPECT_EQ(run.err.find("'Mendrel.exe' and 'Mendrel' programs") != std::string::npos,
              expected.size() == 1)
        << run.err;
    // Both are looked for, also the one the login did not need, such as "not-it" from the
    // environment. Empty ones are left out because expectNoPassword cannot take them.
    for (const std::string& password : {given.stored, given.environment})
        if (!password.empty())
            expectNoPassword(run, password);
}

// "StoredBeforeTheEnvironment" puts a wrong password in the environment: the server accepts only
// the right login, so the run can succeed only if the stored password is preferred.
INSTANTIATE_TEST_SUITE_P(
    Sends, QuarvelMailSendTest,
    testing::Values(SendCase{"Stored", kMailTestPassword, "", false},
                    SendCase{"FromTheEnvironment", "", kMailTestPassword, false},
                    SendCase{"StoredBeforeTheEnvironment", kMailTestPassword, "not-it", false},
                    SendCase{"WithoutRebuildProgram", kMailTestPassword, "", true},
                    SendCase{"WithRecoveryChunks", kMailTestPassword, "", false, 2}),
    quarvel::test::CaseLabel{});

struct FailureCase
{
    const char* label;
    std::vector<std::string> serverArguments;
    std::string storedPassword;
    std::string mailTo;
    int exitStatus;
    std::vector<std::string> reasons; // on standard error
    // Whether chunk1 is on disk after the run. chunk2 is not expected in any case, because a chunk
    // is mailed before the next one is written.
    bool firstChunkStays;
};

class QuarvelMailFailureTest : public QuarvelMailTest,
                               public testing::WithParamInterface<FailureCase>
{
};

TEST_P(QuarvelMailFailureTest, SaysWhyAndSendsNothing)
{
    const FailureCase& given = GetParam();
    startServer(given.serverArguments, given.storedPassword);

    const auto run = slice(given.mailTo, {});
    EXPECT_EQ(run.exitStatus, given.exitStatus) << run.err;
    for (const std::string& reason : given.reasons)
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    // Counts the messages the server accepted and saved; a refused one is not among them.
    EXPECT_EQ(mail.count(), 0);
    EXPECT_EQ(fs::exists(chunk(1)), given.firstChunkStays);
    EXPECT_FALSE(fs::exists(chunk(2))); // the run ended at the refused message
    EXPECT_EQ(run.out, "");
    expectNoPassword(run, given.storedPassword);
}

TEST_F(QuarvelMailTest, UnreadableStoredValueIsNamedAndNothingIsWritten)
{
    // One value is no known word, the other is a number far beyond the highest port, 65535.
    const std::pair<const char*, const char*> unreadable[] = {{"Security", "bogus"},
                                                              {"Port", "99999999999"}};
    for (const auto& [key, value] : unreadable) {
        startServer({}, kMailTestPassword);
        // Written after startServer, which saves a whole profile and could otherwise write over
        // the spoiled value.
        home.store().writeInGroup(QStringLiteral("Mail"), QLatin1String(key), QLatin1String(value));
        const auto run = slice("bob@example.org", {});
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        // The message has to lead the user to the entry: its key and group, the value in quotes
        // and the path of the settings file are each looked for.
        EXPECT_NE(run.err.find(std::string(key) + " in group Mail"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find('"' + std::string(value) + '"'), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(home.dir.file("config/Brevanta/Quarvel.ini")), std::string::npos)
            << run.err;
        EXPECT_EQ(mail.count(), 0);
        EXPECT_FALSE(fs::exists(chunk(1)));
    }
}

// Status 2 answers a wrong command line, 1 a run that failed. A limit of 8000 bytes cannot take
// even one chunk of 10000, which is noticed before anything is written; a recipient is refused
// only when the first message is sent, and by then chunk 1 is on disk.
INSTANTIATE_TEST_SUITE_P(
    Failures, QuarvelMailFailureTest,
    testing::Values(
        // Signing on comes before the purge, so nothing is written.
        FailureCase{"WrongPassword",
                    {},
                    "wrong horse",
                    "bob@example.org",
                    1,
                    {"quarvel: Signing on as alice failed: 535 "},
                    false},
        FailureCase{"ChunksOverTheSizeLimit",
                    {"--size-limit", "8000"},
                    kMailTestPassword,
                    "bob@example.org",
                    1,
                    {"the mail server takes messages of at most 8000 bytes, too few for chunks of "
                     "10000 bytes; the largest slice size that fits is "},
                    false},
        FailureCase{"RefusedRecipient",
                    {"--refuse", "bob@example.org"},
                    kMailTestPassword,
                    "bob@example.org",
                    1,
                    {"quarvel: Mailing chunk 1 of 3 failed: ", "550 5.1.1 <bob@example.org>"},
                    true},
        FailureCase{"NoAddress",
                    {},
                    kMailTestPassword,
                    "bob",
                    2,
                    {"--mail-to needs an e-mail address, not 'bob'"},
                    false}),
    quarvel::test::CaseLabel{});

struct MailSetCase
{
    const char* label;
    std::vector<std::string> options;  // after "mail DIR --to bob@example.org"
    std::vector<std::string> subjects; // what arrives, in order
};

class QuarvelMailSetTest : public QuarvelMailTest, public testing::WithParamInterface<MailSetCase>
{
};

// A set sliced before, with one recovery chunk, mailed on its own.
TEST_P(QuarvelMailSetTest, MailsWhatIsChosenOfAnExistingSet)
{
    startServer({"--log", m_folder.file("commands.log")}, kMailTestPassword);
    // Sliced without --mail-to, so the messages counted below come from the mail command alone.
    const auto sliced = home.run(
        {"slice", source, "--size", "10000", "--dir", work, "--yes", "--recovery", "1"}, {});
    ASSERT_EQ(sliced.exitStatus, 0) << sliced.err;

    std::vector<std::string> words{"mail", work, "--to", "bob@example.org"};
    words.insert(words.end(), GetParam().options.begin(), GetParam().options.end());
    const auto run = home.run(words, {});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string>& subjects = GetParam().subjects;
    // Stops the test on a wrong count, so that the loop below does not ask for a message that
    // never came.
    ASSERT_EQ(mail.count(), static_cast<int>(subjects.size()));
    std::string lines;
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        EXPECT_EQ(mail.message(static_cast<int>(i) + 1).field("subject"), subjects[i]);
        lines += subjects[i] + ": mailed to bob@example.org\n";
    }
    EXPECT_EQ(run.out, lines);
    // A subject does not prove which file was attached, so where chunk 2 comes first its bytes are
    // compared as well.
    if (subjects.front() == "Movie.avi - Chunk 2 of 3") {
        EXPECT_TRUE(mail.message(1).field("attachment-1.bin") == readWholeFile(chunk(2)));
    }
    // One sign-on for the whole run.
    const std::string log = readWholeFile(m_folder.file("commands.log"));
    // Counts the AUTH commands in the server's log. "Everything" sends five messages and must
    // still show one, so the connection's login has to serve them all.
    std::size_t logons = 0;
    for (std::size_t at = log.find("AUTH"); at != std::string::npos; at = log.find("AUTH", at + 1))
        ++logons;
    EXPECT_EQ(logons, 1u) << log;
}

// Without options the whole set goes, kit included; --chunks alone leaves the recovery chunk and
// the kit out, and --kit adds the kit or sends it by itself. The list "3,1-1,3" names chunk 3
// twice and chunk 1 as a range of one, yet each is mailed once and in ascending order.
INSTANTIATE_TEST_SUITE_P(
    Choices, QuarvelMailSetTest,
    testing::Values(MailSetCase{"Everything",
                                {},
                                {"Movie.avi - Chunk 1 of 3", "Movie.avi - Chunk 2 of 3",
                                 "Movie.avi - Chunk 3 of 3", "Movie.avi - Recovery 1 of 1",
                                 "Movie.avi - Additional files"}},
                    MailSetCase{"OneChunkAndTheKit",
                                {"--chunks", "2", "--kit"},
                                {"Movie.avi - Chunk 2 of 3", "Movie.avi - Additional files"}},
                    MailSetCase{"ARangeAndAChunkTwice",
                                {"--chunks", "3,1-1,3"},
                                {"Movie.avi - Chunk 1 of 3", "Movie.avi - Chunk 3 of 3"}},
                    MailSetCase{"TheKitAlone", {"--kit"}, {"Movie.avi - Additional files"}}),
    quarvel::test::CaseLabel{});

TEST_F(QuarvelMailTest, MailRefusesChunksTheSetDoesNotHave)
{
    startServer({}, kMailTestPassword);
    ASSERT_EQ(home.run({"slice", source, "--size", "10000", "--dir", work, "--yes"}, {}).exitStatus,
              0);
    // In turn: past the last chunk, below the first, a range running backwards, an empty entry
    // after the comma, and no number at all.
    for (const std::string list : {"4", "0", "2-1", "1,", "x"}) {
        const auto run = home.run({"mail", work, "--to", "bob@example.org", "--chunks", list}, {});
        EXPECT_EQ(run.exitStatus, 2) << list;
        EXPECT_NE(run.err.find("invalid --chunks '" + list + "': give chunk numbers from 1 to 3"),
                  std::string::npos)
            << run.err;
    }
    // Checked once after all five runs, so a message sent by one of them would show here.
    EXPECT_EQ(mail.count(), 0);
}

class QuarvelMailSpoiledTest : public QuarvelMailTest,
                               public testing::WithParamInterface<quarvel::test::SpoiledChunk>
{
};

INSTANTIATE_TEST_SUITE_P(Chunks, QuarvelMailSpoiledTest,
                         testing::ValuesIn(quarvel::test::kSpoiledChunks),
                         quarvel::test::CaseLabel{});

// A chunk of a set sliced before travels only as the file itself, of the
// length the set gives it.
TEST_P(QuarvelMailSpoiledTest, ChunkThatIsNotTheSetsOwnIsRefusedAndNotMailed)
{
    startServer({}, kMailTestPassword);
    ASSERT_EQ(home.run({"slice", source, "--size", "10000", "--dir", work, "--yes"}, {}).exitStatus,
              0);
    // Spoiled only after slicing, so slice.dat still describes the chunk as it was written and the
    // file no longer agrees with it.
    GetParam().spoil(chunk(3), m_folder.path());

    const auto run = home.run({"mail", work, "--to", "bob@example.org", "--chunks", "3"}, {});
    EXPECT_EQ(run.exitStatus, 1);
    // The refusal must give both the attachment's name and the path on disk, followed by the
    // reason that belongs to this way of spoiling.
    EXPECT_NE(run.err.find("The attachment Chunk3 cannot be read (" + chunk(3) + ": " +
                           GetParam().reason),
              std::string::npos)
        << run.err;
    EXPECT_EQ(mail.count(), 0);
}

// What a hostile server says reaches standard error stripped of controls
// and with the password and its AUTH PLAIN base64 masked.
TEST_F(QuarvelMailTest, HostileRefusalIsStrippedAndMasked)
{
    const std::string password = "wrong horse";
    startServer({"--hostile-auth-reply"}, password);
    const auto run = slice("bob@example.org", {});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // Only the control bytes are taken out, so the harmless rest of the sequences stays as the
    // plain text "31mred2J"; the two "***" stand where the password and its encoded form were.
    EXPECT_NE(run.err.find("quarvel: Signing on as alice failed: 535 5.7.8 31mred2J *** ***"),
              std::string::npos)
        << run.err;
    // Looks through the whole of standard error, not just the line matched above, for control
    // bytes and for the encoded login.
    for (const std::string hidden : {"\x9b", "\x7f", "\x1b", "AGFsaWNlAHdyb25nIGhvcnNl"})
        EXPECT_EQ(run.err.find(hidden), std::string::npos) << run.err;
    expectNoPassword(run, password);
}

} // namespace
