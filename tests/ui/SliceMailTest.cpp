/*
 * Runs the slice command from a real window with mailing turned on, then checks what a local SMTP
 * server saved, which boxes were shown and which chunk files are on disk. The fixture starts the
 * server, fills in the window and queues the answers to the questions beforehand; a test adjusts
 * settings, server options or answers and then calls SliceFile. That call returns when the run has
 * ended, so results are read after it, and a test that must act in mid-run does so from the yield
 * hook. Answers are queued in the order the questions come, beginning with the fixture's Yes to
 * "Slice Info".
 */
#include "settings/SettingsStore.h"
#include "tests/mail/MailTestSetup.h"
#include "tests/mail/ReceivedMail.h"
#include "tests/mail/SmtpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Form1Controls.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/commands/SliceCommand.h"
#include "ui/windows/Form1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

using quarvel::test::controls;
using quarvel::test::readWholeFile;
using quarvel::test::ReceivedMail;
using quarvel::test::SmtpTestServer;
using quarvel::test::TempDir;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::Form1;
using quarvel::ui::MessageAnswer;
namespace fs = std::filesystem;

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A window whose request slices a 25,000-byte Movie.avi into chunks of
// 10,000 (three chunks), mailing to bob through a real aiosmtpd that saves
// what it takes. The session is not signed on: the slice signs on with the
// profile that the logon question is answered with.
struct MailedSlice
{
    // The certificate and the received folder must exist before the server starts, because its
    // command line is built from them. A test's own options go last on that command line. The
    // length decides the number of chunks: 25,000 bytes in slices of 10,000 give 10,000, 10,000
    // and 5,000.
    explicit MailedSlice(std::vector<std::string> serverOptions = {}, std::int64_t length = 25000)
    {
        SmtpTestServer::makeCertificate(files.path());
        fs::create_directory(files.file("received"));
        auto arguments = quarvel::test::tlsServerArguments(files.path());
        arguments.insert(arguments.end(), {"--save", files.file("received")});
        arguments.insert(arguments.end(), serverOptions.begin(), serverOptions.end());
        server = std::make_unique<SmtpTestServer>(arguments);

        form = std::make_unique<Form1>(env.context);
        quarvel::test::writePatternFile(files.file("Movie.avi"), length);
        // The run mails this program file too: it is the first attachment of the fourth message,
        // in front of slice.dat.
        quarvel::test::writePatternFile(env.path(QStringLiteral("program/Mendrel")).toStdString(),
                                        4000, 9);
        controls(*form).Text1->setText(q(files.file("Movie.avi")));
        controls(*form).Text2->setText(QStringLiteral("10000"));
        // The folder is named here but not created, so a test can take its absence after a run as
        // proof that nothing was written.
        controls(*form).TxtWorkDirectory->setText(workDir());
        // These are stored after the window has been built and a test may still overwrite them, as
        // the compose tests do with EmailImmediately. What counts is their value when SliceFile is
        // called.
        for (const auto& [key, value] : {std::pair{"SliceToEmail", "1"},
                                         {"EmailImmediately", "1"},
                                         {"EmailAddress", "bob@example.org"},
                                         {"AdditionalMessage", "Hello"}})
            env.settings.WriteSetting(QLatin1String(key), QLatin1String(value));
        // The profile holds the server's port, so it can be made only once the server is running.
        // A test that needs another logon replaces this whole list.
        env.services.logonAnswers.push_back(profile());
        env.services.answers = {MessageAnswer::Yes}; // "Slice Info"
    }

    quarvel::mail::MailProfile profile() const
    {
        return quarvel::test::testMailProfile(server->port(), files.path());
    }
    QString workDir() const { return q(files.file("work")); }
    std::string work(const std::string& name) const { return files.file("work/" + name); }
    QStringList titles() const
    {
        QStringList shown;
        for (const auto& message : env.services.messages)
            shown << message.title;
        return shown;
    }
    QStringList composedSubjects() const
    {
        QStringList subjects;
        for (const auto& message : env.services.composedMessages)
            subjects << q(message.subject);
        return subjects;
    }
    // Finds the first box with the title. Without one, qFatal aborts the test program, which is
    // why no return follows the loop. The reference points into the recorded messages, so it
    // should not be kept across another run.
    const quarvel::test::FakeUiServices::Message& boxTitled(const QString& title) const
    {
        for (const auto& message : env.services.messages)
            if (message.title == title)
                return message;
        qFatal("no box titled %s", qPrintable(title));
    }

    // The order of the members matters. They are destroyed from the bottom up, so the window goes
    // before the environment whose context it uses, and the server stops before its folder is
    // removed.
    TempDir files;
    UiTestEnvironment env;
    std::unique_ptr<SmtpTestServer> server;
    std::unique_ptr<Form1> form;
    // This is initialised before the constructor's body creates the folder, so at that moment it
    // is given a path that does not exist yet.
    ReceivedMail mail{files.file("received")};
};

} // namespace

class SliceMailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts are compared literally and hold numbers such as "12,000", whose comma
    // depends on the locale.
    void initTestCase() { quarvel::test::useUsLocale(); }

    // The plain case with no compose window: three chunk messages followed by one with the
    // additional files, four in all. The attachments are compared with the files in the work
    // folder, so the chunks must still be there after they have been mailed.
    void sentImmediatelyEveryChunkThenTheKitArrivesInOrder()
    {
        MailedSlice fx;
        quarvel::ui::SliceFile(*fx.form);

        QCOMPARE(fx.titles(), QStringList({"Slice Info", "Finished"}));
        QVERIFY(fx.env.services.composedMessages.isEmpty());
        QVERIFY2(fx.env.services.unexpectedQuestions.isEmpty(),
                 qPrintable(fx.env.services.unexpectedQuestions.join('\n')));
        QCOMPARE(fx.mail.count(), 4);
        for (int chunk = 1; chunk <= 3; ++chunk) {
            const auto message = fx.mail.message(chunk);
            const std::string n = std::to_string(chunk);
            QCOMPARE(message.field("subject"), "Movie.avi - Chunk " + n + " of 3");
            // The setting is "Hello"; the body that arrives has a space in front of it, and the
            // comparison is exact.
            QCOMPARE(message.field("text"), std::string(" Hello"));
            // The attachment's name has a capital C, while the file on disk is chunk1.
            QCOMPARE(message.field("attachment-1.name"), "Chunk" + n);
            QVERIFY(message.field("attachment-1.bin") == readWholeFile(fx.work("chunk" + n)));
        }
        const auto kit = fx.mail.message(4);
        QCOMPARE(kit.field("subject"), std::string("Movie.avi - Additional files"));
        QCOMPARE(kit.field("attachment-1.name"), std::string("Mendrel"));
        QCOMPARE(kit.field("attachment-2.name"), std::string("slice.dat"));
        // The descriptor as mailed is the finished one, record 3 included.
        QVERIFY(kit.field("attachment-2.bin") == readWholeFile(fx.work("slice.dat")));
        // The counter returns to the count of chunks at the end, without counting the fourth
        // message.
        QCOMPARE(controls(*fx.form).XLoopLabel->text(), QStringLiteral("3 of 3"));
        QVERIFY(controls(*fx.form).btnSlicefile->isEnabled());
    }

    // 20,000 bytes in slices of 10,000 fill two chunks exactly, and a third of 0 bytes still
    // follows: 20,000 / 10,000 + 1 = 3. It must be mailed like the others, or the receiver would
    // lack one chunk of the three announced in the subjects.
    void anExactMultipleMailsItsEmptyLastChunk()
    {
        MailedSlice fx({}, 20000);
        quarvel::ui::SliceFile(*fx.form);
        QCOMPARE(fx.mail.count(), 4);
        const auto last = fx.mail.message(3);
        QCOMPARE(last.field("subject"), std::string("Movie.avi - Chunk 3 of 3"));
        // The name shows that the attachment is there, though its content is empty.
        QCOMPARE(last.field("attachment-1.name"), std::string("Chunk3"));
        QVERIFY(last.field("attachment-1.bin").empty());
    }

    void shownMessages_data()
    {
        QTest::addColumn<QString>("showAll");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("first and last")
            << "False" << QStringList{"Movie.avi - Chunk 1 of 3", "Movie.avi - Additional files"};
        QTest::newRow("show all") << "True"
                                  << QStringList{"Movie.avi - Chunk 1 of 3",
                                                 "Movie.avi - Chunk 2 of 3",
                                                 "Movie.avi - Chunk 3 of 3",
                                                 "Movie.avi - Additional files"};
    }
    // With EmailImmediately at 0 the messages go through a compose window. ShowAllEmails decides
    // whether that happens for all four or just for the first and the last; all four are mailed in
    // both rows.
    void shownMessages()
    {
        QFETCH(QString, showAll);
        QFETCH(QStringList, shown);
        MailedSlice fx;
        fx.env.settings.WriteSetting(QStringLiteral("EmailImmediately"), QStringLiteral("0"));
        fx.env.settings.WriteSetting(QStringLiteral("ShowAllEmails"), showAll);
        // One "send" answer for each window expected in this row: two or four.
        fx.env.services.composeAnswers.assign(static_cast<std::size_t>(shown.size()), true);
        // The faked window adds this to the text, which shows that a user's edits reach the server
        // and which messages went through the window.
        fx.env.services.composedTail = " (edited)";
        quarvel::ui::SliceFile(*fx.form);

        QCOMPARE(fx.composedSubjects(), shown);
        // The window lists the attachments as they will go.
        QCOMPARE(fx.env.services.composedMessages.first().attachments.front().path,
                 fx.work("chunk1"));
        QCOMPARE(fx.mail.count(), 4);
        QCOMPARE(fx.mail.message(1).field("text"), std::string(" Hello (edited)"));
        // Message 2 tells the rows apart. It carries the edit when four windows were shown and the
        // unedited text when just the first and last were.
        QCOMPARE(fx.mail.message(2).field("text"),
                 std::string(shown.size() == 4 ? " Hello (edited)" : " Hello"));
        QVERIFY(fx.titles().contains(QStringLiteral("Finished")));
    }

    // Chunk 1 is written before its message is composed, so its file is left behind, while chunk 2
    // is not begun. Closing the window is the user's own choice, so no error box and no "Finished"
    // follows.
    void aComposeWindowClosedUnsentEndsTheRunQuietly()
    {
        MailedSlice fx;
        fx.env.settings.WriteSetting(QStringLiteral("EmailImmediately"), QStringLiteral("0"));
        fx.env.services.composeAnswers = {false};
        quarvel::ui::SliceFile(*fx.form);

        QCOMPARE(fx.titles(), QStringList({"Slice Info"}));
        QCOMPARE(fx.mail.count(), 0);
        QVERIFY(fs::exists(fx.work("chunk1")));
        QVERIFY(!fs::exists(fx.work("chunk2")));
        QVERIFY(controls(*fx.form).btnSlicefile->isEnabled());
    }

    // The server lowered its limit after the session signed on: the run's
    // own connection reads the new one.
    void aChunkTheServerCannotTakeIsRefusedBeforeThePurge()
    {
        // The limit file needs a folder of its own, because the server is given its path while the
        // fixture is still being built. Being declared first, this folder also outlives the
        // server.
        TempDir limits;
        const std::string limitFile = limits.file("size-limit");
        quarvel::test::writeTextFile(limitFile, "33554432");
        MailedSlice fx({"--size-limit-file", limitFile});
        // Signing on while the limit is still 33,554,432 gives the session the old, larger limit.
        // A run that relied on it would go ahead.
        QVERIFY(fx.env.context.mailSession.signOn(fx.profile()).ok());
        // 12,000 is more than the 10,000 bytes of a chunk, yet too little for its message. Base64,
        // the usual encoding for binary attachments, makes 4 bytes of every 3, so 10,000 become
        // 13,336 before line breaks and headers.
        quarvel::test::writeTextFile(limitFile, "12000");
        fs::create_directory(fx.files.file("work"));
        // A file that was there before the run. It must survive, since the refusal has to come
        // before the work folder is cleared.
        quarvel::test::writeTextFile(fx.work("keep.txt"), "mine");
        quarvel::ui::SliceFile(*fx.form);

        const auto& box = fx.boxTitled(QStringLiteral("Slice Error"));
        QVERIFY2(box.text.startsWith(QStringLiteral(
                     "The mail server takes messages of at most 12,000 bytes, too few for a "
                     "chunk of 10,000 bytes")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("Please select a slice size of at most ")),
                 qPrintable(box.text));
        QCOMPARE(fx.titles(), QStringList({"Slice Info", "Slice Error"}));
        QCOMPARE(fs::directory_iterator(fx.files.file("work"))->path().filename(),
                 fs::path("keep.txt"));
        QCOMPARE(fx.mail.count(), 0);
    }

    // Each row gives the server's option and a text the error box must hold. A refused recipient
    // has a reply code to quote, 550. A lost connection has no such reply to look for, so the
    // second row repeats the box's own opening words.
    void failuresEndTheRunWithTheServersReason_data()
    {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<QString>("said");
        QTest::newRow("refused recipient") << QStringList{"--refuse", "bob@example.org"} << "550";
        QTest::newRow("dropped mid-attachment")
            << QStringList{"--drop-after", "2000"} << "Mailing chunk 1 of 3 failed";
    }
    // The Cancel is queued behind the fixture's Yes and declines the offer of Retry. The run then
    // has to stop with chunk 1 written and chunk 2 not begun, and the window must be usable again.
    void failuresEndTheRunWithTheServersReason()
    {
        QFETCH(QStringList, serverOptions);
        QFETCH(QString, said);
        std::vector<std::string> options;
        for (const QString& option : serverOptions)
            options.push_back(option.toStdString());
        MailedSlice fx(options);
        fx.env.services.answers.push_back(MessageAnswer::Cancel); // no Retry
        quarvel::ui::SliceFile(*fx.form);

        QCOMPARE(fx.titles(), QStringList({"Slice Info", "Mail Error"}));
        QVERIFY(fx.env.services.unexpectedQuestions.isEmpty());
        const QString text = fx.boxTitled(QStringLiteral("Mail Error")).text;
        QVERIFY2(text.startsWith(QStringLiteral("Mailing chunk 1 of 3 failed: ")),
                 qPrintable(text));
        QVERIFY2(text.contains(said), qPrintable(text));
        // The server's words are passed on to the user, but the logon password must not appear
        // among them.
        QVERIFY(!text.contains(q(quarvel::test::kMailTestPassword)));
        QVERIFY(fs::exists(fx.work("chunk1")));
        QVERIFY(!fs::exists(fx.work("chunk2")));
        QVERIFY(controls(*fx.form).btnSlicefile->isEnabled());
    }

    // A refused logon asks again with the server's reason; cancelling it
    // ends the slice before anything is written, without another box.
    void refusedLogonAsksAgainAndItsCancelWritesNothing()
    {
        MailedSlice fx;
        auto profile = fx.profile();
        profile.password = "wrong horse";
        // This replaces the fixture's good logon: first a wrong password, then an empty optional,
        // which stands for cancelling the second question.
        fx.env.services.logonAnswers = {profile, std::nullopt};
        quarvel::ui::SliceFile(*fx.form);

        QCOMPARE(fx.titles(), QStringList({"Slice Info"}));
        QCOMPARE(fx.env.services.logonQuestions.size(), 2);
        // Index 0 is the first question and index 1 the repeated one, which carries the reason.
        // 535 is the SMTP reply for failed authentication.
        const QString reason = fx.env.services.logonQuestions[1].request.reason;
        QVERIFY2(reason.startsWith(QStringLiteral("535 ")), qPrintable(reason));
        QVERIFY(!reason.contains(QLatin1String("horse")));
        // Sign-on comes before the work folder is made, so a cancelled logon leaves no trace on
        // disk.
        QVERIFY(!fs::exists(fx.files.file("work")));
    }

    // The server is lost in the middle of chunk 3: Retry sends it again on a
    // new connection and the run goes on, each message arriving once.
    void retryAfterADroppedConnectionSendsTheRest()
    {
        MailedSlice fx({"--drop-message", "3"});
        fx.env.services.answers.push_back(MessageAnswer::Retry);
        quarvel::ui::SliceFile(*fx.form);

        QCOMPARE(fx.titles(), QStringList({"Slice Info", "Mail Error", "Finished"}));
        QVERIFY(fx.env.services.unexpectedQuestions.isEmpty());
        const auto& box = fx.boxTitled(QStringLiteral("Mail Error"));
        QVERIFY(box.buttons == quarvel::ui::MessageButtons::RetryCancel);
        QVERIFY2(box.text.startsWith(QStringLiteral("Mailing chunk 3 of 3 failed: ")),
                 qPrintable(box.text));
        // Four and not five: the broken attempt at chunk 3 must not count as a message beside the
        // repeated one.
        QCOMPARE(fx.mail.count(), 4);
        for (int chunk = 1; chunk <= 3; ++chunk) {
            const std::string n = std::to_string(chunk);
            QCOMPARE(fx.mail.message(chunk).field("subject"), "Movie.avi - Chunk " + n + " of 3");
            QVERIFY(fx.mail.message(chunk).field("attachment-1.bin") ==
                    readWholeFile(fx.work("chunk" + n)));
        }
        QCOMPARE(fx.mail.message(4).field("subject"), std::string("Movie.avi - Additional files"));
    }

    // The recipient is a name without a mail address, and the error must repeat it so that the
    // user sees what to correct.
    void mailThatCannotStartWritesNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown recipient") << q(quarvel::test::kMailTestPassword) << "Bob Nobody"
                                           << "Bob Nobody";
    }
    // The logon is a good one here, so the failure comes from the recipient alone. It must be
    // found before slicing starts: the work folder is not even created.
    void mailThatCannotStartWritesNothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, recipient);
        QFETCH(QString, said);
        MailedSlice fx;
        auto profile = fx.profile();
        profile.password = password.toStdString();
        fx.env.services.logonAnswers = {profile};
        fx.env.settings.WriteSetting(QStringLiteral("EmailAddress"), recipient);
        quarvel::ui::SliceFile(*fx.form);

        QCOMPARE(fx.titles(), QStringList({"Slice Info", "Mail Error"}));
        const QString text = fx.boxTitled(QStringLiteral("Mail Error")).text;
        QVERIFY2(text.contains(said), qPrintable(text));
        QVERIFY(!text.contains(password));
        QVERIFY(!fs::exists(fx.files.file("work")));
    }

    // The server is told to stall, so the send is still under way when Cancel is clicked. The
    // click comes from the yield hook, inside SliceFile, as a user's click would.
    void cancelDuringASendStopsIt()
    {
        MailedSlice fx({"--stall-data"});
        fx.env.services.answers.push_back(MessageAnswer::Yes); // the cancel question
        bool clicked = false;
        fx.env.services.onYield = [&] {
            // The hook runs repeatedly. Waiting for the "Mailing" label puts the click in the send
            // and not in the slicing, and the flag limits it to one click, as one answer is queued
            // for it.
            if (!clicked &&
                controls(*fx.form).XLoopLabel->text().startsWith(QStringLiteral("Mailing"))) {
                clicked = true;
                QTest::mouseClick(controls(*fx.form).BtnCancel, Qt::LeftButton);
            }
        };
        quarvel::ui::SliceFile(*fx.form);

        QVERIFY(clicked);
        // The stopped send must not be reported as a mail failure as well: "Cancel" is the last
        // box, with no "Mail Error".
        QVERIFY2(fx.titles() == QStringList({"Slice Info", "Cancel"}),
                 qPrintable(fx.titles().join('|') + ": " + fx.env.services.messages.last().text));
        QVERIFY(!fs::exists(fx.work("chunk2")));
        QVERIFY(controls(*fx.form).btnSlicefile->isEnabled());
    }
};

QTEST_MAIN(SliceMailTest)
#include "SliceMailTest.moc"
