/*
 * Uploads a small chunk set to local FTP and SFTP servers and checks what reaches the server's
 * folder, what the user is told and how the windows are left. A test stores its settings and
 * queues its answers, then calls start(). The upload's end is found later by a watcher on a timer,
 * which shows the closing message and gives the main window back, so finished() must come before
 * such results are read. Uploads refused inside start() leave the watcher idle. Some tests need no
 * server: they examine the settings reader or the upload window by itself.
 */
#include "ui/upload/UploadChunks.h"

#include "settings/UploadSettingsReader.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/upload/CircleShape.h"
#include "ui/upload/FrmFTPupload.h"
#include "ui/upload/UploadWatcher.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <numeric>

using quarvel::test::readWholeFile;
using quarvel::test::ServerProcess;
using quarvel::test::TempDir;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::frmFTPupload;
using quarvel::ui::MessageAnswer;
using quarvel::ui::MessageIcon;

namespace {

const std::string kPassword = "s3cret-Pa55";
// Used to look the files up by name. The sending order is a different one: Mendrel goes first,
// then the chunks, then slice.dat.
const QStringList kSet{"chunk1", "chunk2", "chunk3", "slice.dat", "Mendrel"};
// Of kSet, in the order they are sent: a set of 89,999 bytes in slices of
// 30,000, its descriptor, a rebuild program.
const std::vector<long long> kSentLengths{30000, 30000, 30000, 29999, 320};

// A sliced working directory, a server for it, the main window and the
// options dialog's TimerUpload with its watcher.
struct Upload
{
    // Later members are built from earlier ones: root and workDir need scratch, and the watcher
    // refers to the timer and to env. On destruction the watcher therefore goes first and the
    // folder outlives the server.
    UiTestEnvironment env;
    TempDir scratch;
    std::string root = scratch.file("root");
    QString workDir = QString::fromStdString(scratch.file("work"));
    std::unique_ptr<ServerProcess> server;
    QWidget mainWindow;
    QTimer timerUpload;
    quarvel::ui::UploadWatcher watcher{timerUpload, env.services};

    // Builds the set by hand and not by slicing. The descriptor must match the files: 30,000 +
    // 30,000 + 29,999 = 89,999 bytes in 3 chunks. The extra options reach the FTP server only; the
    // SFTP branch does not use them.
    explicit Upload(bool sftp = false, const std::vector<std::string>& options = {})
    {
        std::filesystem::create_directory(root);
        std::filesystem::create_directory(workDir.toStdString());
        const std::string work = workDir.toStdString();
        unsigned seed = 1;
        // A different seed for each file, 7, 14 and 21, and then 4 for chunk3, gives them
        // different contents, so files that were swapped on the way would be noticed.
        for (const char* name : {"Mendrel", "chunk1", "chunk2"})
            quarvel::test::writePatternFile(work + "/" + name, 30000, seed++ * 7);
        quarvel::test::writePatternFile(work + "/chunk3", 29999, seed);
        quarvel::test::writeRawDescriptor(work + "/slice.dat",
                                          {"Movie.avi", 89999, 3, 30000, 29999});
        if (sftp) {
            server = std::make_unique<ServerProcess>(
                "sftp_server.py",
                std::vector<std::string>{root, scratch.file("hostkey"), "uploader", kPassword});
            set("FTPhost", "sftp://127.0.0.1:" + server->value("PORT"));
        } else {
            std::vector<std::string> arguments{root, "plain", "uploader", kPassword};
            arguments.insert(arguments.end(), options.begin(), options.end());
            server = std::make_unique<ServerProcess>("ftp_server.py", arguments);
            set("FTPhost", "127.0.0.1:" + server->value("PORT"));
        }
        set("FTPuserID", "uploader");
        set("FTPpassword", kPassword);
        set("FTPsecurity", "none");
        mainWindow.show();
    }

    void set(const char* key, const std::string& value)
    {
        env.settings.WriteSetting(QString::fromLatin1(key), QString::fromStdString(value));
    }

    // The path of the sliced file leads nowhere, as the upload takes its files from the working
    // directory. What happens before the transfer, such as the question about a host key, is over
    // when this returns.
    void start()
    {
        quarvel::ui::UploadChunks(env.context, &mainWindow, workDir,
                                  QStringLiteral("/nowhere/Movie.avi"), watcher);
    }

    // Lets the watcher find the end, as the event loop would.
    bool finished()
    {
        // Processes events until the watcher stops, for up to 30 seconds, and returns false if it
        // is still watching then. It is true at once when no upload was started, so it says
        // nothing about success.
        return QTest::qWaitFor([&] { return !watcher.watching(); }, 30000);
    }

    // Compares each file of the set byte for byte with its copy below the server's root. The
    // folder is either empty, for the root itself, or begins with a slash.
    bool arrived(const QString& folder) const
    {
        for (const QString& name : kSet) {
            const std::string file = "/" + name.toStdString();
            if (readWholeFile(root + folder.toStdString() + file) !=
                readWholeFile(workDir.toStdString() + file))
                return false;
        }
        return true;
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& message : env.services.messages)
            texts << message.text;
        return texts;
    }
};

// The names the server was asked to STOR, in order, from its command log.
QStringList storedNames(const std::string& log)
{
    QStringList names;
    const QString text = QString::fromStdString(readWholeFile(log));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("clear STOR .")) &&
            line.endsWith(QStringLiteral(".part")))
            names << line.mid(12, line.size() - 12 - 5);
    }
    return names;
}

// The folder is static, so it lives until the program ends and the log can still be read whatever
// becomes of an Upload. Repeated calls give the same path.
std::string scratchLog()
{
    static TempDir logs;
    return logs.file("commands.log");
}

} // namespace

class UploadChunksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the set's own files go; anything else is named as left out.
    void startsOneCommandPerFileInListingOrderThenReportsCompletion()
    {
        Upload upload;
        upload.set("FTPremotedirectory", "pub/in");
        quarvel::test::writeTextFile(upload.workDir.toStdString() + "/notes.txt", "mine");
        QStringList labels;
        QList<int> bar;
        // The window does not exist until start() has made it, so it is looked up at each yield.
        // The plain "Uploading" is its label before the first file and is skipped; every new label
        // is recorded once, with the bar's value at that moment.
        upload.env.services.onYield = [&] {
            auto* window = upload.mainWindow.findChild<frmFTPupload*>();
            if (window && window->lblUpload->text() != QStringLiteral("Uploading") &&
                (labels.isEmpty() || labels.last() != window->lblUpload->text())) {
                labels << window->lblUpload->text();
                bar << window->ProgressBar1->value();
            }
        };
        upload.start();

        // A QPointer turns null when the window is deleted, which is how the end of the window is
        // seen further down.
        QPointer<frmFTPupload> window = upload.mainWindow.findChild<frmFTPupload*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!upload.mainWindow.isEnabled());
        QCOMPARE(window->windowTitle(), QStringLiteral("FTP Upload to 127.0.0.1:") +
                                            QString::fromStdString(upload.server->value("PORT")));
        QCOMPARE(labels, (QStringList{"Uploading Mendrel", "Uploading chunk1", "Uploading chunk2",
                                      "Uploading chunk3", "Uploading slice.dat"}));
        // Bytes of the whole set. When a file starts, the bar holds the
        // files before it, and at most what the worker has sent of it already.
        QCOMPARE(bar.size(), 5);
        const long long total = std::accumulate(kSentLengths.begin(), kSentLengths.end(), 0LL);
        long long before = 0;
        // The worker sends while the label is being read, so a range is checked and not one value.
        // The total is 120,319 bytes: for chunk1, with 30,000 bytes before it and 60,000 after it,
        // the bar must lie between 2493 and 4986 of 10,000.
        for (int i = 0; i < bar.size(); ++i) {
            const long long low = before * 10000 / total;
            before += kSentLengths[static_cast<std::size_t>(i)];
            QVERIFY2(bar[i] >= low && bar[i] <= before * 10000 / total,
                     qPrintable(QString::number(bar[i])));
        }
        QCOMPARE(window->ProgressBar1->maximum(), 10000);
        // The watcher looks every 2 seconds, so the window is still there and the main window
        // still disabled when start() returns.
        QVERIFY(upload.timerUpload.isActive());
        QCOMPARE(upload.timerUpload.interval(), 2000);

        QVERIFY(upload.finished());
        QCOMPARE(upload.messageTexts(),
                 QStringList{QStringLiteral("FTP upload complete\n\nLeft out, as no files of "
                                            "the chunk set: notes.txt")});
        QCOMPARE(upload.env.services.messages.last().title, QStringLiteral("Information"));
        QVERIFY(upload.mainWindow.isEnabled());
        // The window is deleted through the event loop, so this has to wait for it.
        QTRY_VERIFY(!window);
        QVERIFY(!upload.timerUpload.isActive());
        QVERIFY(upload.arrived(QStringLiteral("/pub/in")));
        QVERIFY(!std::filesystem::exists(upload.root + "/pub/in/notes.txt"));
    }

    // The page comes after the completion message, in a box of its own. The box writes Links.htm,
    // while the file is links.htm. It belongs in the working directory and not in the program's
    // folder.
    void linksPageIsWrittenAndAnnouncedAfterCompletion()
    {
        Upload upload;
        upload.set("HTMLlinks", "1");
        upload.start();
        QVERIFY(upload.finished());
        const QStringList texts = upload.messageTexts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringLiteral("FTP upload complete"));
        QVERIFY(texts[1].startsWith(QStringLiteral("Links.htm has been created in ") +
                                    upload.workDir + QStringLiteral("\n\nThis page")));
        QVERIFY(upload.arrived(QString()));
        const std::string page = readWholeFile(upload.workDir.toStdString() + "/links.htm");
        QVERIFY(page.find("<A HREF=ftp://127.0.0.1:" + upload.server->value("PORT") +
                          "/chunk1>chunk1</A>") != std::string::npos);
        QVERIFY(!std::filesystem::exists(upload.env.context.programFolder.toStdString() +
                                         "/links.htm"));
    }

    // A refused login concerns the whole set, so all five files are listed, each on a line of its
    // own with a reason. 530 is the FTP reply for not being logged in. The password tried must not
    // be shown, and nothing may be left on the server.
    void refusedLoginNamesEveryFileAndGivesTheWindowBack()
    {
        Upload upload;
        upload.set("FTPpassword", "wrong-password");
        upload.set("HTMLlinks", "1");
        upload.start();
        QVERIFY(upload.finished());
        const QStringList texts = upload.messageTexts();
        QCOMPARE(texts.size(), 1); // no links page for an upload that ended early
        QVERIFY2(texts[0].startsWith(
                     QStringLiteral("FTP upload incomplete: 5 of 5 files did not arrive")),
                 qPrintable(texts[0]));
        for (const QString& name : kSet)
            QVERIFY(texts[0].contains(QStringLiteral("\n") + name + QStringLiteral(": ")));
        QVERIFY(texts[0].contains(QStringLiteral("530")));
        QVERIFY(!texts[0].contains(QStringLiteral("wrong-password")));
        QCOMPARE(upload.env.services.messages[0].icon, MessageIcon::Exclamation);
        QCOMPARE(upload.env.services.messages[0].title, QStringLiteral("FTP Upload Failed"));
        QVERIFY(upload.mainWindow.isEnabled());
        QTRY_VERIFY(!upload.mainWindow.findChild<frmFTPupload*>());
        QVERIFY(quarvel::test::namesIn(upload.root).empty());
    }

    // The server's reply is shown to the user, so it is checked for what must not get through: the
    // password, and characters that can alter how a text is displayed. These are escape, delete,
    // the one-character form of an escape sequence's start, and the right-to-left override. The
    // reply code must stay readable.
    void hostileRefusalIsShownStrippedAndMasked()
    {
        Upload upload;
        upload.set("FTPremotedirectory", "hostile");
        upload.start();
        QVERIFY(upload.finished());
        const QStringList texts = upload.messageTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].contains(QStringLiteral("553")), qPrintable(texts[0]));
        QVERIFY(texts[0].contains(QStringLiteral("refused for")));
        QVERIFY(!texts[0].contains(QString::fromStdString(kPassword)));
        for (const QChar control : {QChar(0x1b), QChar(0x7f), QChar(0x9b), QChar(0x202e)})
            QVERIFY(!texts[0].contains(control));
    }

    // The connection drops after three files, so two of five are missing: the one under way and
    // slice.dat, which was not begun. Retry must send just those two, and the links page has to
    // wait until the set is complete.
    void retrySendsOnlyTheFilesNotSentThenWritesTheLinksPage()
    {
        const std::string log = scratchLog();
        Upload upload(false, {"--drop-after=3", "--log=" + log});
        upload.set("HTMLlinks", "1");
        upload.env.services.answers = {MessageAnswer::Retry};
        QStringList firstRound;
        // This runs when the box with Retry is shown, between the two rounds. It saves the names
        // of the first round and deletes the log, so what is read at the end belongs to the retry
        // alone.
        upload.env.services.onMessage = [&](const auto& message) {
            if (message.buttons == quarvel::ui::MessageButtons::RetryCancel) {
                firstRound = storedNames(log);
                std::filesystem::remove(log);
            }
        };
        upload.start();
        QVERIFY(upload.finished());
        const auto& messages = upload.env.services.messages;
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages[0].title, QStringLiteral("FTP Upload Failed"));
        QVERIFY2(messages[0].text.startsWith(
                     QStringLiteral("FTP upload incomplete: 2 of 5 files did not arrive")),
                 qPrintable(messages[0].text));
        QCOMPARE(messages[1].text, QStringLiteral("FTP upload complete"));
        QVERIFY(messages[2].text.startsWith(QStringLiteral("Links.htm has been created")));
        QCOMPARE(firstRound.size(), 4); // three stored, the fourth met the dropped connection
        // The file that was interrupted is sent again from its STOR command onwards, followed by
        // the one that was never tried.
        QCOMPARE(storedNames(log), (QStringList{firstRound[3], QStringLiteral("slice.dat")}));
        QVERIFY(upload.arrived(QString()));
        QVERIFY(upload.mainWindow.isEnabled());
    }

    // The question must show the fingerprint that the server itself reported, so that the user can
    // compare them. After a Yes it is stored in FTPhostkey, and the upload goes ahead in the same
    // call.
    void newSftpHostKeyIsTrustedOnTheUsersWord()
    {
        Upload upload(true);
        upload.env.services.answers = {MessageAnswer::Yes};
        upload.start();
        QVERIFY(upload.finished());
        const QString fingerprint = QString::fromStdString(upload.server->value("FINGERPRINT"));
        QCOMPARE(upload.env.services.messages[0].icon, MessageIcon::Question);
        QVERIFY(upload.env.services.messages[0].text.contains(fingerprint));
        QCOMPARE(upload.env.settings.ReadSetting(QStringLiteral("FTPhostkey"), ""), fingerprint);
        QCOMPARE(upload.messageTexts().last(), QStringLiteral("FTP upload complete"));
        QVERIFY(upload.arrived(QString()));
    }

    // The No is dealt with inside start(), so the watcher is idle without any waiting. The key
    // must not be stored, and no file may reach the server.
    void declinedSftpHostKeyUploadsNothing()
    {
        Upload upload(true);
        upload.env.services.answers = {MessageAnswer::No};
        upload.start();
        QVERIFY(!upload.watcher.watching());
        QCOMPARE(upload.env.settings.ReadSetting(QStringLiteral("FTPhostkey"), ""), QString());
        QVERIFY(upload.messageTexts().last().contains(QStringLiteral("not trusted")));
        QVERIFY(upload.mainWindow.isEnabled());
        QTRY_VERIFY(!upload.mainWindow.findChild<frmFTPupload*>());
        QVERIFY(quarvel::test::namesIn(upload.root).empty());
    }

    // With the server's own fingerprint already stored, the completion message is the only box: no
    // question is asked.
    void trustedSftpHostKeyUploadsWithoutAQuestion()
    {
        Upload upload(true);
        upload.set("FTPhostkey", upload.server->value("FINGERPRINT"));
        upload.start();
        QVERIFY(upload.finished());
        QCOMPARE(upload.messageTexts(), QStringList{QStringLiteral("FTP upload complete")});
        QVERIFY(upload.arrived(QString()));
    }

    // A stored fingerprint that differs from the server's key must lead to a failure and not to a
    // new question of trust, since a single Yes would then replace the stored key. The Cancel
    // answers the offer of Retry, and the setting must be unchanged afterwards.
    void changedSftpHostKeyIsRefusedAndNotOfferedForTrust()
    {
        Upload upload(true);
        const std::string pinned = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        upload.set("FTPhostkey", pinned);
        upload.env.services.answers = {MessageAnswer::Cancel}; // to the offer of Retry
        upload.start();
        QVERIFY(upload.finished());
        QVERIFY(upload.env.services.unexpectedQuestions.isEmpty());
        QVERIFY2(upload.messageTexts().last().contains(QStringLiteral("the key has changed")),
                 qPrintable(upload.messageTexts().last()));
        QCOMPARE(upload.env.settings.ReadSetting(QStringLiteral("FTPhostkey"), ""),
                 QString::fromStdString(pinned));
        QVERIFY(quarvel::test::namesIn(upload.root).empty());
    }

    // The three rows are an empty host, a port above the highest possible 65535, and an address
    // with a user name and password inside it.
    void badHostSettingsAreRefusedBeforeTheWindowIsTaken_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringLiteral("No FTP host is set");
        QTest::newRow("port") << QStringLiteral("h:70000") << QStringLiteral("1 to 65535");
        QTest::newRow("credentials")
            << QStringLiteral("ftp://me:pw@h") << QStringLiteral("user name or password");
    }

    // The settings are checked before the main window is disabled and before the upload window is
    // made, so one message is all that happens and there is nothing to undo.
    void badHostSettingsAreRefusedBeforeTheWindowIsTaken()
    {
        QFETCH(QString, host);
        QFETCH(QString, message);
        Upload upload;
        upload.set("FTPhost", host.toStdString());
        upload.start();
        QVERIFY(!upload.watcher.watching());
        QCOMPARE(upload.env.services.messages.size(), 1);
        QVERIFY2(upload.messageTexts()[0].contains(message), qPrintable(upload.messageTexts()[0]));
        QVERIFY(upload.mainWindow.isEnabled());
        QVERIFY(!upload.mainWindow.findChild<frmFTPupload*>());
    }

    // An absent password and an empty one are different things. With nothing stored, the user is
    // "anonymous" with the password that goes with it; once an empty password is stored, it is
    // used as it stands, and the login no longer counts as anonymous.
    void settingsAbsentLogInAnonymouslyOverTlsAndAnEmptyPasswordStaysEmpty()
    {
        UiTestEnvironment env;
        auto settings = quarvel::settings::readUploadSettings(env.settings).value;
        QCOMPARE(settings.user, std::string("anonymous"));
        QCOMPARE(settings.password, std::string(quarvel::settings::kAnonymousFtpPassword));
        QVERIFY(settings.security == quarvel::ftp::FtpSecurity::Tls);
        QVERIFY(settings.host.empty() && settings.remoteDirectory.empty());
        env.settings.WriteSetting(QStringLiteral("FTPpassword"), QString());
        settings = quarvel::settings::readUploadSettings(env.settings).value;
        QCOMPARE(settings.password, std::string());
        QVERIFY(!settings.anonymous);
    }

    // The FTPanonymous setting decides, not the user name. Set to 1 it overrides both the stored
    // user and the stored password.
    void anonymousBoxAloneMakesAnAnonymousLoginWithoutTheStoredPassword()
    {
        UiTestEnvironment env;
        env.settings.WriteSetting(QStringLiteral("FTPuserID"), QStringLiteral("bob"));
        // A result that tests as false means that the secret was stored; the end of this test
        // reads it back.
        QVERIFY(!env.settings.writeSecret(quarvel::settings::key::kFtpPassword,
                                          QStringLiteral("FtpSekr1t")));
        env.settings.WriteSetting(QStringLiteral("FTPanonymous"), QStringLiteral("1"));
        auto settings = quarvel::settings::readUploadSettings(env.settings).value;
        QVERIFY(settings.anonymous);
        QCOMPARE(settings.user, std::string("anonymous"));
        QCOMPARE(settings.password, std::string(quarvel::settings::kAnonymousFtpPassword));

        env.settings.WriteSetting(QStringLiteral("FTPanonymous"), QStringLiteral("0"));
        env.settings.WriteSetting(QStringLiteral("FTPuserID"), QStringLiteral("Anonymous"));
        settings = quarvel::settings::readUploadSettings(env.settings).value;
        QVERIFY(!settings.anonymous); // the name alone is an ordinary user's
        QCOMPARE(settings.password, std::string("FtpSekr1t"));
    }

    // The timer's handler is called directly, so the test need not wait for real half seconds. No
    // event loop runs here, so the active timer cannot add a change of its own in between.
    void circleBlinksEveryHalfSecond()
    {
        QWidget owner;
        frmFTPupload window(QStringLiteral("h"), &owner);
        QCOMPARE(window.Timer1->interval(), 500);
        QVERIFY(window.Timer1->isActive());
        QVERIFY(window.Shape1->fillIsSolid());
        window.Timer1_Timer();
        QVERIFY(!window.Shape1->fillIsSolid());
        window.Timer1_Timer();
        QVERIFY(window.Shape1->fillIsSolid());
        QCOMPARE(window.lblUpload->text(), QStringLiteral("Uploading"));
        QCOMPARE(window.size(), QSize(260, 88));
        QCOMPARE(window.btnCancel->text(), QStringLiteral("Cancel"));
    }

    // An ordinary host appears whole and the window is made wide enough for its title. A host of
    // more than 300 characters is shortened in the middle, marked by the ellipsis character, so
    // that its beginning and its port both stay visible.
    void titleShowsTheHostWholeOrElidedInItsMiddle()
    {
        QWidget owner;
        const QString host = QStringLiteral("ftp://upload.example.org:2121");
        frmFTPupload window(host, &owner);
        QCOMPARE(window.windowTitle(), QStringLiteral("FTP Upload to ") + host);
        QVERIFY(window.width() > window.fontMetrics().horizontalAdvance(window.windowTitle()));

        const QString endless = QStringLiteral("a") + QString(300, QLatin1Char('b')) +
                                QStringLiteral(".example.org:2121");
        frmFTPupload narrow(endless, &owner);
        const QString title = narrow.windowTitle();
        QVERIFY2(title.startsWith(QStringLiteral("FTP Upload to ab")) &&
                     title.endsWith(QStringLiteral(".example.org:2121")) &&
                     title.contains(QChar(0x2026)),
                 qPrintable(title));
        // The limit is a width in pixels in the window's font, so a number of characters could not
        // be checked in its place.
        QVERIFY(narrow.fontMetrics().horizontalAdvance(title) <= frmFTPupload::kWidestTitle);
    }

    // Cancels while the first file is on its way. A slowed server and a file of 4 << 20 =
    // 4,194,304 bytes keep the transfer going long enough for the click.
    void cancelAsksThenStopsTheTransferAndLeavesNoPartialFile()
    {
        Upload upload(false, {"--slow=65536"});
        // The first file sent, the one program, of no length the set checks.
        quarvel::test::writePatternFile(upload.workDir.toStdString() + "/Mendrel", 4 << 20, 3);
        upload.env.services.answers = {MessageAnswer::Yes};
        bool clicked = false;
        upload.env.services.onYield = [&] {
            auto* window = upload.mainWindow.findChild<frmFTPupload*>();
            // The temporary file on the server shows that data is really being stored, so the
            // cancel meets a transfer in progress. The flag keeps later yields from clicking
            // again.
            if (!clicked && window && std::filesystem::exists(upload.root + "/.Mendrel.part")) {
                clicked = true;
                window->btnCancel->click();
            }
        };
        upload.start();
        QVERIFY(upload.finished());
        QVERIFY(clicked);
        const auto& messages = upload.env.services.messages;
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].text, QStringLiteral("Are you sure that you want to cancel ?"));
        // The interrupted file counts as not sent, hence 5 of 5. The temporary file must be gone
        // from the server as well, which the next check on its folder shows.
        QCOMPARE(messages[1].text,
                 QStringLiteral("FTP upload cancelled: 5 of 5 files were not sent"));
        QVERIFY(quarvel::test::namesIn(upload.root).empty());
        QVERIFY(upload.mainWindow.isEnabled());
    }
};

QTEST_MAIN(UploadChunksTest)
#include "UploadChunksTest.moc"
