/*
 * Drives SliceFile with a real Form1, a temporary folder and services that record message boxes
 * and give queued answers. A test builds a SliceFixture, writes any settings it needs, queues the
 * answers in the order the boxes will ask for them, calls SliceFile and then checks messages,
 * controls, settings and files. Where a test must act in the middle of a run, it sets the onYield
 * hook, which is called between chunks and again while an upload is under way. The FTP tests talk
 * to a server process, and uploads go on after SliceFile has returned, so those tests wait on the
 * event loop.
 */
#include "ui/commands/SliceCommand.h"
#include "core/ChunkSet.h"
#include "core/DescriptorExtension.h"
#include "settings/SettingsStore.h"
#include "settings/TrashPlaces.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/FailingFileOpener.h"
#include "tests/support/FixedDiskRoom.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Form1Controls.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/windows/Form1.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

using quarvel::test::controls;
using quarvel::test::FailingFileOpener;
using quarvel::test::ServerProcess;
using quarvel::test::TempDir;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::Form1;
using quarvel::ui::MessageAnswer;
using quarvel::ui::MessageButtons;
using quarvel::ui::MessageIcon;
namespace fs = std::filesystem;

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A window holding a request for a file of the given length.
struct SliceFixture
{
    // The size is typed without a thousands separator, so that a test can see it tidied to
    // "10,000". The working directory is only named here, not created: its absence afterwards
    // shows that a refused or declined request wrote nothing.
    explicit SliceFixture(long long length, const QString& size = QStringLiteral("10000"))
        : form(env.context)
    {
        quarvel::test::writePatternFile(files.file("Movie.avi"), length);
        controls(form).Text1->setText(q(files.file("Movie.avi")));
        controls(form).Text2->setText(size);
        controls(form).TxtWorkDirectory->setText(q(files.file("work")));
    }
    QString workDir() const { return q(files.file("work")); }
    // Reads the source path from the form when called, so it fits whatever Text1 holds at that
    // moment.
    QString finishedText() const
    {
        return QStringLiteral("Finished Slicing ") + controls(form).Text1->text() +
               QStringLiteral("\n\nFolder: ") + workDir();
    }
    // Needs at least one recorded message, since last() must not be called on an empty list.
    QString lastMessage() const { return env.services.messages.last().text; }

    // The order of these members matters: form is built from env.context, so env must come first.
    // Destruction runs the other way, so the form goes before the environment it refers to, and
    // the folder goes last.
    TempDir files;
    UiTestEnvironment env;
    Form1 form;
};

// A plain FTP server that knows "uploader" with the password "pa55word".
std::unique_ptr<ServerProcess> startFtpServer(const TempDir& serverRoot,
                                              const std::vector<std::string>& options = {})
{
    // The server takes its root, mode, user and password by position; options such as
    // "--slow=2048" are appended after them.
    std::vector<std::string> arguments{serverRoot.path(), "plain", "uploader", "pa55word"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return std::make_unique<ServerProcess>("ftp_server.py", arguments);
}

// "Slice to FTP" on, to server as "uploader" with password.
void sliceToFtp(SliceFixture& fx, const ServerProcess& server, const std::string& password)
{
    // The port is the one the server process reports, so no test depends on a fixed port being
    // free. The password is a parameter so that a test can have the login refused.
    const std::pair<const char*, std::string> settings[] = {
        {"SliceToFTP", "1"},
        {"FTPhost", "127.0.0.1:" + server.value("PORT")},
        {"FTPuserID", "uploader"},
        {"FTPpassword", password},
        {"FTPsecurity", "none"}};
    for (const auto& [key, value] : settings)
        fx.env.settings.WriteSetting(QString::fromLatin1(key), q(value));
}

} // namespace

// QtTest calls the private slots one after another, and a slot with a partner ending in _data once
// for each row of that table. Every slot that slices builds its own fixture, so messages, answers
// and settings do not carry over from one row to the next.
class SliceCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. The expected texts are written with commas, as in "10,000
    // Bytes", and would not match under a locale that groups digits differently.
    void initTestCase() { quarvel::test::useUsLocale(); }

    void confirmationText_data()
    {
        QTest::addColumn<int>("length");
        // A flat list of keys and values in turn: key, value, key, value.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("Slice 'Movie.avi' into 2 chunks of 10,000 Bytes");
        // 25,000 Bytes at 10,000 a chunk are two whole chunks and 5,000 Bytes over; only such a
        // remainder adds the second half of the sentence.
        QTest::newRow("remainder")
            << 25000 << QStringList{} << base + QStringLiteral(", and 1 chunk of 5,000 Bytes");
        QTest::newRow("exact multiple") << 20000 << QStringList{} << base;
        QTest::newRow("mail") << 20000
                              << QStringList{"SliceToEmail", "1", "EmailAddress", "ann@example.org"}
                              << base + QStringLiteral(" and email to ann@example.org");
        // The flag counts as set for 2 as well as for 1, so a comparison with "1" alone would fail
        // this row.
        QTest::newRow("any non-zero mail flag")
            << 20000 << QStringList{"SliceToEmail", "2", "EmailAddress", "b@x.org"}
            << base + QStringLiteral(" and email to b@x.org");
        // Host and folder are joined with a slash, and the folder gets one at its end too; without
        // a folder the host stands alone.
        QTest::newRow("ftp with folder")
            << 20000 << QStringList{"SliceToFTP",         "1",        "FTPhost", "ftp.x.org",
                                    "FTPremotedirectory", "pub/files"}
            << base + QStringLiteral(" and FTP upload to ftp.x.org/pub/files/");
        QTest::newRow("ftp without folder")
            << 20000 << QStringList{"SliceToFTP", "1", "FTPhost", "ftp.x.org"}
            << base + QStringLiteral(" and FTP upload to ftp.x.org");
        QTest::newRow("ftp without host") << 20000 << QStringList{"SliceToFTP", "1"}
                                          << base + QStringLiteral(" and FTP upload to 'unknown'");
        // The upper limit of the size: 10,000 on 10,000 Bytes is still accepted, while
        // refusedRequests shows one Byte more than the length being refused.
        QTest::newRow("size equal to length")
            << 10000 << QStringList{}
            << QStringLiteral("Slice 'Movie.avi' into 1 chunks of 10,000 Bytes");
    }
    void confirmationText()
    {
        QFETCH(int, length);
        QFETCH(QStringList, settings);
        QFETCH(QString, expected);
        SliceFixture fx(length);
        // Steps through the pairs; the test on i + 1 also ends the loop at once for an empty list.
        for (int i = 0; i + 1 < settings.size(); i += 2)
            fx.env.settings.WriteSetting(settings[i], settings[i + 1]);
        // The slash at the end is there to be taken off again: the box must later read workDir()
        // without it.
        controls(fx.form).TxtWorkDirectory->setText(fx.workDir() + QLatin1Char('/'));
        fx.env.services.answers = {MessageAnswer::No};
        // Fixes the free room that the question quotes, which would otherwise change with the
        // machine. It has to exist before SliceFile is called.
        const quarvel::test::FixedDiskRoom disk(quarvel::core::DiskRoom{50000000, 1});

        quarvel::ui::SliceFile(fx.form);

        // The descriptor is sized for length / 10000 + 1 chunks, so an exact multiple counts one
        // more than the question names: 20,000 / 10,000 + 1 = 3. finishedRunIsUploaded finds a
        // chunk3 for that same length. For 25,000 the sum is 3 as well, the last chunk being the
        // remainder.
        const qint64 needed = length + quarvel::core::descriptorLength(length / 10000 + 1);
        // One message means that the question was the only box: no error came before it, and No
        // was not followed by another.
        QCOMPARE(fx.env.services.messages.size(), 1);
        QCOMPARE(fx.lastMessage(),
                 expected + QStringLiteral("\nThe chunk set needs %1 Bytes of the 50,000,000 "
                                           "Bytes free in the working directory")
                                .arg(QLocale().toString(needed)));
        QCOMPARE(fx.env.services.messages.last().title, QStringLiteral("Slice Info"));
        QCOMPARE(fx.env.services.messages.last().buttons, MessageButtons::YesNo);
        // The boxes are tidied, but a declined plan writes nothing.
        QCOMPARE(controls(fx.form).Text2->text(), QStringLiteral("10,000"));
        QCOMPARE(controls(fx.form).TxtWorkDirectory->text(), fx.workDir());
        QVERIFY(!QFileInfo::exists(fx.workDir()));
        // ReadSetting gives back its second argument when the key is not stored, so "absent" shows
        // that a declined plan is not remembered.
        QCOMPARE(fx.env.settings.ReadSetting(QStringLiteral("Slice Size"), "absent"),
                 QStringLiteral("absent"));
    }

    void refusedRequests_data()
    {
        // The text column holds only the start of the message, because the test compares with
        // startsWith; what follows, such as the rest of "The slice size must be", is left open.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no file") << ""
                                 << "10000"
                                 << "Please select a file to slice"
                                 << "Error !";
        QTest::newRow("missing file") << "nothing-here"
                                      << "10000"
                                      << "The file you have selected does not exist !"
                                      << "Error !";
        QTest::newRow("a directory") << "."
                                     << "10000"
                                     << "The file you have selected does not exist !"
                                     << "Error !";
        // The test writes 16 Bytes into this file, and a size of 10 would suit them, so being
        // hidden is the only thing left to refuse it for.
        QTest::newRow("hidden file") << ".hidden"
                                     << "10"
                                     << "The file you have selected does not exist !"
                                     << "Error !";
        // One Byte above the 40,000 of the source, the smallest size that is too big.
        QTest::newRow("size above length")
            << "Movie.avi"
            << "40001"
            << "The slice size you have chosen is bigger than the size of the file you have "
               "selected\nPlease select a new slice size and retry"
            << "Slice Error";
        QTest::newRow("size of letters") << "Movie.avi"
                                         << "ten"
                                         << "The slice size must be"
                                         << "Slice Error";
        QTest::newRow("size 0") << "Movie.avi"
                                << "0"
                                << "The slice size must be"
                                << "Slice Error";
        QTest::newRow("negative size") << "Movie.avi"
                                       << "-5"
                                       << "The slice size must be"
                                       << "Slice Error";
        // 0.6 is rounded to a size of 1 and not cut to 0, which would give the message of the rows
        // above. 40,000 / 1 + 1 then makes the 40,001 chunks of the text.
        QTest::newRow("too many chunks") << "Movie.avi"
                                         << "0.6"
                                         << "This slice size would make 40,001 chunks"
                                         << "Slice Error";
    }
    void refusedRequests()
    {
        QFETCH(QString, source);
        QFETCH(QString, size);
        QFETCH(QString, text);
        QFETCH(QString, title);
        SliceFixture fx(40000, size);
        quarvel::test::writeTextFile(fx.files.file(".hidden"), "0123456789abcdef");
        // Names are resolved against the temporary folder, so "." stands for that folder itself
        // and "nothing-here" for a file that was never written.
        controls(fx.form).Text1->setText(
            source.isEmpty() ? QString() : QDir(q(fx.files.path())).filePath(source));
        quarvel::ui::SliceFile(fx.form);

        // No answers are queued in this test: a refusal is a single error box, shown before any
        // question.
        QCOMPARE(fx.env.services.messages.size(), 1);
        QVERIFY2(fx.lastMessage().startsWith(text), qPrintable(fx.lastMessage()));
        QCOMPARE(fx.env.services.messages.last().title, title);
        QCOMPARE(fx.env.services.messages.last().icon, MessageIcon::Critical);
        QVERIFY(!QFileInfo::exists(fx.workDir()));
        // After a refusal the user must be able to correct the request and slice again.
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
    }

    void sourceInsideTheWorkingDirectoryIsRefusedBeforeAnyDelete()
    {
        SliceFixture fx(25000);
        // The folder that holds Movie.avi becomes the working directory. A purge there would
        // remove the source before it could be read, so the request has to be turned down first.
        controls(fx.form).TxtWorkDirectory->setText(q(fx.files.path()));
        quarvel::ui::SliceFile(fx.form);
        QVERIFY(fx.lastMessage().startsWith(QStringLiteral("The file you have selected lies in")));
        QVERIFY(fs::exists(fx.files.file("Movie.avi")));
    }

    void completeRunShowsProgressAndRemembersTheRequest()
    {
        SliceFixture fx(25000);
        fx.env.services.answers = {MessageAnswer::Yes};
        // Filled by the hook, which runs between chunks: three chunks give two entries, and "3 of
        // 3" can be seen only after the run.
        QStringList shownDuringRun;
        bool lockedDuringRun = false;
        fx.env.services.onYield = [&] {
            shownDuringRun << controls(fx.form).XLoopLabel->text();
            // A failing QCOMPARE only returns from the lambda. The failure is still recorded, but
            // SliceFile carries on and the checks below it are made as well.
            QCOMPARE(controls(fx.form).PBCurrent->value(), 0); // the next chunk has not begun
            // Overwritten at each yield, so the value checked afterwards is that of the last one.
            // The form must be locked against a second request while Cancel stays usable.
            lockedDuringRun = !controls(fx.form).btnSlicefile->isEnabled() &&
                              !controls(fx.form).Text2->isEnabled() &&
                              controls(fx.form).BtnCancel->isEnabled();
        };
        quarvel::ui::SliceFile(fx.form);

        QCOMPARE(shownDuringRun, (QStringList{"1 of 3", "2 of 3"}));
        QVERIFY(lockedDuringRun);
        QCOMPARE(fx.env.services.messages.last().title, QStringLiteral("Finished"));
        QCOMPARE(fx.lastMessage(), fx.finishedText());
        QCOMPARE(controls(fx.form).XLoopLabel->text(), QStringLiteral("3 of 3"));
        QCOMPARE(controls(fx.form).PBTotal->value(), 25000);
        QCOMPARE(controls(fx.form).PBTotal->maximum(), 25000);
        // The bar for the current chunk stops at the size of the last one: 25,000 - 2 x 10,000 =
        // 5,000.
        QCOMPARE(controls(fx.form).PBCurrent->value(), 5000);
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
        QCOMPARE(fx.env.settings.ReadSetting(QStringLiteral("Working Directory"), ""),
                 fx.workDir());
        QCOMPARE(fx.env.settings.ReadSetting(QStringLiteral("Slice Size"), ""),
                 QStringLiteral("10,000"));
        // The size just used heads the list of sizes, with the plain number stored beside the
        // formatted text.
        QCOMPARE(controls(fx.form).comboSize->itemData(0).toLongLong(), 10000);
        QCOMPARE(fs::file_size(fx.files.file("work/chunk3")), 5000u);
        // This test puts no Mendrel into the program folder, so there is nothing to copy;
        // splicerIsPlacedBesideTheSet covers the other case.
        QVERIFY(!fs::exists(fx.files.file("work/Mendrel")));
    }

    // The login is tried once the plan is confirmed, before the purge.
    void refusedFtpLoginIsSaidBeforeAnythingIsWritten()
    {
        SliceFixture fx(20000);
        TempDir serverRoot;
        const auto server = startFtpServer(serverRoot);
        sliceToFtp(fx, *server, "wrong-password");
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SliceFile(fx.form);
        // The first message is the question about the plan, the second the failure; no finished
        // message may follow.
        QCOMPARE(fx.env.services.messages.size(), 2);
        QCOMPARE(fx.env.services.messages[1].title, QStringLiteral("FTP Upload Failed"));
        // 530 is the FTP reply for a login that was not accepted. The server's reply is passed on
        // to the user, but the password must not appear in the text.
        QVERIFY2(fx.lastMessage().startsWith(
                     QStringLiteral("The FTP login failed, so nothing was sliced:\n")) &&
                     fx.lastMessage().contains(QStringLiteral("530")) &&
                     !fx.lastMessage().contains(QStringLiteral("wrong-password")),
                 qPrintable(fx.lastMessage()));
        QVERIFY(!fs::exists(fx.files.file("work/chunk1")));
        QVERIFY(fx.form.isEnabled());
    }

    // As during a slice: the question, then the upload stops, what arrived
    // of the file in flight goes, and the program ends.
    void closingTheWindowDuringAnUploadAsksThenCancelsIt()
    {
        SliceFixture fx(20000);
        TempDir serverRoot;
        const auto server = startFtpServer(serverRoot, {"--slow=2048"});
        sliceToFtp(fx, *server, "pa55word");
        // The first Yes confirms the plan, the second the question that closing the window brings
        // up.
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        fx.form.show();
        bool closed = false;
        // A name ending in ".part" on the server marks a file that is still arriving. Closing
        // waits for one, so that the cancel meets a transfer under way and not the slicing before
        // it. The hook is called again and again, and closed keeps the window from being closed
        // twice.
        fx.env.services.onYield = [&] {
            const auto names = quarvel::test::namesIn(serverRoot.path());
            const bool inFlight = std::any_of(names.begin(), names.end(), [](const auto& name) {
                return name.ends_with(".part");
            });
            if (!closed && inFlight) {
                closed = true;
                fx.form.close();
            }
        };
        quarvel::ui::SliceFile(fx.form);
        // SliceFile returns while the upload is still going on, so the end of the program has to
        // be awaited in the event loop, for up to 30 seconds.
        QVERIFY(QTest::qWaitFor([&] { return fx.env.services.programEnded; }, 30000));
        // Without this check the test could pass even though no file was ever caught in flight.
        QVERIFY(closed);
        QCOMPARE(fx.lastMessage(), QStringLiteral("Are you sure that you want to cancel ?"));
        for (const std::string& name : quarvel::test::namesIn(serverRoot.path()))
            QVERIFY2(!name.ends_with(".part"), name.c_str());
    }

    // The finished message announces the upload, which then sends the whole
    // set, its recovery chunk too, to a real server, and the options
    // dialog's timer finishes it and announces the links page.
    void finishedRunIsUploaded()
    {
        SliceFixture fx(20000);
        TempDir serverRoot;
        const auto server = startFtpServer(serverRoot);
        sliceToFtp(fx, *server, "pa55word");
        // A fifth of three chunks comes to one recovery chunk, which must be uploaded and linked
        // like the others.
        fx.env.settings.WriteSetting(QStringLiteral("RecoveryPercent"), QStringLiteral("20"));
        fx.env.settings.WriteSetting(QStringLiteral("HTMLlinks"), QStringLiteral("1"));
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SliceFile(fx.form);
        // Message 0 is the question, message 1 the finished text with the announcement of the
        // upload added to it.
        QCOMPARE(fx.env.services.messages[1].text,
                 fx.finishedText() +
                     QStringLiteral("\n\nClick OK to begin uploading the sections to the FTP "
                                    "server"));
        // SliceFile has returned but the upload has not ended, so the window stays disabled until
        // the links page is announced.
        QVERIFY(!fx.form.isEnabled());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return fx.lastMessage().startsWith(QStringLiteral("Links.htm has been created"));
            },
            30000));
        QVERIFY(fx.form.isEnabled());
        const std::string page = quarvel::test::readWholeFile(fx.files.file("work/links.htm"));
        // The 20,000 Bytes fill two chunks exactly, yet chunk3 belongs to the set as well. Each
        // file on the server must equal the local one Byte for Byte and have a link on the page,
        // such as "/chunk1>chunk1</A>".
        for (const char* name : {"chunk1", "chunk2", "chunk3", "recovery1", "slice.dat"}) {
            QCOMPARE(quarvel::test::readWholeFile(serverRoot.file(name)),
                     quarvel::test::readWholeFile(fx.files.file(std::string("work/") + name)));
            QVERIFY2(page.find(std::string("/") + name + ">" + name + "</A>") != std::string::npos,
                     name);
        }
        QVERIFY(page.find("Links to download Movie.avi</P>") != std::string::npos);
    }

    // The set's 25,000 Bytes and its descriptor against the free room; the
    // purge moves "old" into the trash on the same disk, which frees nothing.
    // The trash is the home's, or a medium's when the folder of the test
    // stands for one; it is made by the purge alone.
    void tooLittleRoomIsRefusedBeforeThePurge_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("onAMedium");
        // Three chunks: two of 10,000 Bytes and one of 5,000. The rows lie on both sides of the
        // limit, since free room equal to the need is enough and one Byte less is not.
        const qint64 needed = 25000 + quarvel::core::descriptorLength(3);
        QTest::newRow("one byte short") << needed - 1 << true << false;
        QTest::newRow("just enough") << needed << false << false;
        QTest::newRow("one byte short on a medium") << needed - 1 << true << true;
        QTest::newRow("just enough on a medium") << needed << false << true;
    }
    void tooLittleRoomIsRefusedBeforeThePurge()
    {
        QFETCH(qint64, free);
        QFETCH(bool, refused);
        QFETCH(bool, onAMedium);
        SliceFixture fx(25000);
        // An optional, because only the rows for a medium replace the trash places. It is declared
        // out here and not inside the if so that the replacement still holds when SliceFile runs.
        std::optional<quarvel::settings::ScopedTrashPlaces> medium;
        if (onAMedium)
            medium.emplace(quarvel::settings::TrashPlaces{{}, fx.files.path()});
        fs::create_directories(fx.files.file("work"));
        // If these 5,000 Bytes were counted as room gained by the purge, the rows that are one
        // Byte short would be accepted.
        quarvel::test::writePatternFile(fx.files.file("work/old"), 5000);
        const quarvel::test::FixedDiskRoom disk(quarvel::core::DiskRoom{free, 1});
        // Serves both kinds of row. With too little room the answer must still be in the queue
        // afterwards, which proves that nothing was asked; with enough room it declines the plan,
        // so the purge is not reached there either.
        fx.env.services.answers = {MessageAnswer::No};
        quarvel::ui::SliceFile(fx.form);

        QCOMPARE(fx.env.services.messages.size(), 1);
        const auto& message = fx.env.services.messages.first();
        const QString needed = QLocale().toString(25000 + quarvel::core::descriptorLength(3));
        const QString available = QLocale().toString(free);
        if (refused) {
            QCOMPARE(message.title, QStringLiteral("Slice Error"));
            QCOMPARE(message.icon, MessageIcon::Critical);
            QCOMPARE(message.text,
                     QStringLiteral("There is not enough room in the working directory for this "
                                    "chunk set: it needs %1 Bytes, and %2 Bytes are free\n"
                                    "Please make room there or choose another working directory")
                         .arg(needed, available));
            QCOMPARE(fx.env.services.answers.size(), std::size_t(1)); // nothing was asked
        } else {
            QCOMPARE(message.title, QStringLiteral("Slice Info"));
            QVERIFY(message.text.endsWith(
                QStringLiteral("\nThe chunk set needs %1 Bytes of the %2 Bytes free in the "
                               "working directory")
                    .arg(needed, available)));
        }
        QCOMPARE(fs::file_size(fx.files.file("work/old")), 5000u);
        QVERIFY(!fs::exists(fx.files.file("work/chunk1")));
        // Looks in both places where a trash could have been made: the one under the data home and
        // the one at the top of the medium, whose name ends in the user's id.
        QVERIFY(!fs::exists(fx.env.path(QStringLiteral("xdg-data/Trash")).toStdString()));
        QVERIFY(!fs::exists(fx.files.file(".Trash-" + std::to_string(::getuid()))));
    }

    void openFolderShowsTheSet()
    {
        SliceFixture fx(25000);
        fx.env.services.answers = {MessageAnswer::Yes};
        fx.env.services.openFolderAnswers = {true};
        quarvel::ui::SliceFile(fx.form);
        QCOMPARE(fx.lastMessage(), fx.finishedText());
        // The file manager is given the descriptor and not the bare folder, so that it can point
        // to the new set.
        QCOMPARE(fx.env.services.shownInFileManager,
                 QStringList{fx.workDir() + QStringLiteral("/slice.dat")});
    }

    void launcherFollowsTheRunAndIsClearedAfterIt()
    {
        SliceFixture fx(25000);
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SliceFile(fx.form);
        // The share of Bytes written at the start and after each chunk: 10,000 / 25,000 = 0.4,
        // then 0.8, then 1.0. The empty value at the end takes the bar off the launcher; without
        // it a full bar would stay there.
        QCOMPARE(fx.env.services.launcherProgress,
                 (QList<std::optional<double>>{0.0, 0.4, 0.8, 1.0, std::nullopt}));
    }

    void splicerIsPlacedBesideTheSet()
    {
        SliceFixture fx(20000);
        const std::string splicer = fx.env.context.programFolder.toStdString() + "/Mendrel";
        quarvel::test::writeTextFile(splicer, "#!/bin/sh\n");
        // A file freshly written as text is not executable. The bit is set here so that the test
        // can tell whether the copy keeps it, as the program beside the set could not be started
        // without it.
        fs::permissions(splicer, fs::perms::owner_all);
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SliceFile(fx.form);
        const auto copied = fs::status(fx.files.file("work/Mendrel"));
        QVERIFY((copied.permissions() & fs::perms::owner_exec) != fs::perms::none);
    }

    // KitPrograms "windows": the Linux program stays at home.
    void onlyTheChosenKitProgramsAreCopied()
    {
        SliceFixture fx(20000);
        const std::string folder = fx.env.context.programFolder.toStdString();
        // The two files hold different words, so the comparison below also shows which of them was
        // copied.
        quarvel::test::writeTextFile(folder + "/Mendrel", "linux");
        quarvel::test::writeTextFile(folder + "/Mendrel.exe", "windows");
        fx.env.settings.WriteSetting(QStringLiteral("KitPrograms"), QStringLiteral("windows"));
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SliceFile(fx.form);
        QCOMPARE(quarvel::test::readWholeFile(fx.files.file("work/Mendrel.exe")),
                 std::string("windows"));
        QVERIFY(!fs::exists(fx.files.file("work/Mendrel")));
    }

    // 3 chunks at 10 %: one recovery chunk, announced in the question and
    // written after the chunks; none when the setting asks for none.
    void recoveryChunksAreWrittenAsTheSettingsAsk_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("recoveryChunks");
        // A tenth of three chunks is 0.3 of a chunk, which still gives one whole recovery chunk;
        // only 0 gives none.
        QTest::newRow("10 %") << "10" << 1;
        QTest::newRow("none") << "0" << 0;
    }
    void recoveryChunksAreWrittenAsTheSettingsAsk()
    {
        QFETCH(QString, percent);
        QFETCH(int, recoveryChunks);
        SliceFixture fx(25000);
        fx.env.settings.WriteSetting(QStringLiteral("RecoveryPercent"), percent);
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SliceFile(fx.form);
        const QString question = fx.env.services.messages.first().text;
        // Compared with the expected value and not merely verified, so the row without recovery
        // chunks also proves that the sentence is left out.
        QCOMPARE(question.contains(
                     QStringLiteral("With 1 recovery chunk of 10,000 Bytes, from which lost "
                                    "chunks are rebuilt")),
                 recoveryChunks == 1);
        QCOMPARE(fx.lastMessage(), fx.finishedText());
        QCOMPARE(fs::exists(fx.files.file("work/recovery1")), recoveryChunks == 1);
        QCOMPARE(fs::exists(fx.files.file("work/recovery2")), false);
        const auto descriptor =
            quarvel::core::readDescriptor(fx.files.file("work/") + quarvel::core::kDescriptorName);
        // The result has to be checked before value() is used, as the descriptor may not have been
        // readable.
        QVERIFY(descriptor);
        QCOMPARE(descriptor.value().recovery.has_value(), recoveryChunks == 1);
    }

    void failureBeforeCopyingLeavesTheCounter()
    {
        SliceFixture fx(25000);
        // Folders are not counted as files to purge (declinedPurgeWritesNothing has one and is
        // told of 1 file), so the run gets past the purge and fails when it opens chunk1. No chunk
        // was begun, so the counter must not have moved.
        fs::create_directories(fx.files.file("work/chunk1")); // cannot be opened as a file
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SliceFile(fx.form);
        QCOMPARE(fx.env.services.messages.last().title, QStringLiteral("Error Handler"));
        QVERIFY(fx.lastMessage().startsWith(QStringLiteral("Slicing has stopped:\n")));
        QCOMPARE(controls(fx.form).XLoopLabel->text(), QStringLiteral("0 of 0"));
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
    }

    void purgedFilesGoToTheTrash()
    {
        SliceFixture fx(25000);
        fs::create_directories(fx.files.file("work"));
        quarvel::test::writeTextFile(fx.files.file("work/taxes-2026.pdf"), "taxes");
        quarvel::test::writeTextFile(fx.files.file("work/holiday.jpg"), "holiday");
        // Yes to the plan, then Ok to the purge and Ok to the finished message.
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::Ok};
        quarvel::ui::SliceFile(fx.form);

        QVERIFY(fx.env.services.messages[1].text.contains(fx.workDir() +
                                                          QStringLiteral(": 2 files\n")));
        // Files in the trash lie in its "files" folder under their own names. XDG_DATA_HOME is
        // read from the environment because that is where the home trash is looked for.
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
        QCOMPARE(quarvel::test::readWholeFile((trash + "taxes-2026.pdf").toStdString()),
                 std::string("taxes"));
        QCOMPARE(quarvel::test::readWholeFile((trash + "holiday.jpg").toStdString()),
                 std::string("holiday"));
        QVERIFY(!fs::exists(fx.files.file("work/taxes-2026.pdf")));
        QVERIFY(fs::exists(fx.files.file("work/slice.dat")));
    }

    // Windows reserves the name aux for a device, whatever extension follows it, so a file joined
    // again there could not be given this name. The question about the name comes before the one
    // about the plan.
    void nameWindowsRefusesIsOfferedASafeOne()
    {
        SliceFixture fx(25000);
        fs::rename(fx.files.file("Movie.avi"), fx.files.file("aux.avi"));
        controls(fx.form).Text1->setText(q(fx.files.file("aux.avi")));
        fx.env.services.answers = {MessageAnswer::No};
        quarvel::ui::SliceFile(fx.form);
        QCOMPARE(fx.env.services.messages.size(), 1);
        QVERIFY2(fx.lastMessage().contains(QStringLiteral("under the name '_aux.avi' instead?")),
                 qPrintable(fx.lastMessage()));
        QVERIFY(!fs::exists(fx.files.file("work")));

        // Yes to the new name, Yes to the plan, Ok to the finished message.
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Ok};
        quarvel::ui::SliceFile(fx.form);
        // The messages of both runs are in one list: 0 is the declined name of the first run, 1
        // the same question in the second, 2 the question about the plan.
        QVERIFY2(fx.env.services.messages[2].text.startsWith(
                     QStringLiteral("Slice '_aux.avi' into 2 chunks")),
                 qPrintable(fx.env.services.messages[2].text));
        const auto read = quarvel::core::readDescriptor(fx.files.file("work/slice.dat"));
        QVERIFY(read);
        QCOMPARE(read.value().name, std::string("_aux.avi"));
    }

    void declinedPurgeWritesNothing()
    {
        SliceFixture fx(25000);
        // The folder is there to be left out of the count: the message must say "1 file" although
        // the directory has two entries.
        fs::create_directories(fx.files.file("work/sub"));
        quarvel::test::writeTextFile(fx.files.file("work/keep"), "keep");
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::Cancel};
        quarvel::ui::SliceFile(fx.form);

        QCOMPARE(fx.env.services.messages.last().title, QStringLiteral("Purge working directory"));
        QCOMPARE(fx.lastMessage(),
                 QStringLiteral("The working directory that you have chosen already contains "
                                "some files\n\nIf you continue, then all of the files in this "
                                "directory will be deleted !\n\n") +
                     fx.workDir() +
                     QStringLiteral(": 1 file\nThey go to the Trash, from where they can be "
                                    "restored."));
        // Enter must not cost the files.
        QCOMPARE(fx.env.services.messages.last().buttons, MessageButtons::OkCancelDefaultCancel);
        QCOMPARE(quarvel::test::readWholeFile(fx.files.file("work/keep")), std::string("keep"));
        QVERIFY(!fs::exists(fx.files.file("work/slice.dat")));
        // Confirming the plan is not enough for the request to be remembered; a purge declined
        // after it leaves the settings as they were.
        QCOMPARE(fx.env.settings.ReadSetting(QStringLiteral("Working Directory"), "absent"),
                 QStringLiteral("absent"));
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
    }

    void cancelAnsweredNoThenYes()
    {
        SliceFixture fx(45000);
        // Yes to the plan, then No and Yes to the two questions that the clicks on Cancel bring
        // up.
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes};
        fx.env.services.onYield = [&] {
            QTest::mouseClick(controls(fx.form).BtnCancel, Qt::LeftButton);
        };
        quarvel::ui::SliceFile(fx.form);

        QStringList titles;
        for (const auto& message : fx.env.services.messages)
            titles << message.title;
        QCOMPARE(titles, (QStringList{"Slice Info", "Cancel", "Cancel"}));
        QCOMPARE(fx.env.services.messages[1].text,
                 QStringLiteral("Are you sure that you want to cancel ?"));
        QCOMPARE(controls(fx.form).XLoopLabel->text(), QStringLiteral("0 of 0"));
        QCOMPARE(controls(fx.form).PBTotal->value(), 0);
        QCOMPARE(controls(fx.form).PBCurrent->value(), 0);
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
        // The first click comes after chunk1 and is answered No, so the run goes on to chunk2; the
        // second is answered Yes and ends it. Of the five chunks of 45,000 Bytes, chunk4 must
        // therefore not be there. Nothing is said of chunk3, as the next file is already open when
        // the hook is called.
        QVERIFY(fs::exists(fx.files.file("work/chunk2")));
        QVERIFY(!fs::exists(fx.files.file("work/chunk4")));
    }

    void closingDuringTheRunAsksNoThenYes()
    {
        SliceFixture fx(45000);
        fx.form.show();
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes};
        int yields = 0;
        bool endedBeforeTheRunDid = false;
        fx.env.services.onYield = [&] {
            // Only the first two yields close the window, one for each queued answer. Later yields
            // merely watch whether the program has ended.
            if (++yields <= 2)
                fx.form.close();
            // Once true it stays true, so an end seen at any yield is not lost at the next.
            endedBeforeTheRunDid = endedBeforeTheRunDid || fx.env.services.programEnded;
        };
        quarvel::ui::SliceFile(fx.form);

        QStringList titles;
        for (const auto& message : fx.env.services.messages)
            titles << message.title;
        QCOMPARE(titles, (QStringList{"Slice Info", "Cancel", "Cancel"}));
        QCOMPARE(fx.env.services.messages[1].text,
                 QStringLiteral("Are you sure that you want to cancel ?"));
        QVERIFY(fs::exists(fx.files.file("work/chunk2")));  // No went on with the run
        QVERIFY(!fs::exists(fx.files.file("work/chunk5"))); // Yes cancelled it
        // Closing must let the run unwind first, as SliceFile is still using the form. The events
        // left in the queue are then processed before the end of the program is checked.
        QVERIFY(!endedBeforeTheRunDid);
        QCoreApplication::processEvents();
        QVERIFY(fx.env.services.programEnded);
    }

    void longRunTellsTheDesktopWhenItEnds()
    {
        SliceFixture fx(25000);
        fx.env.services.answers = {MessageAnswer::Yes};
        // The clock is the services' own, so the run seems long without any waiting: two yields of
        // 3 seconds make 6 seconds for three chunks.
        fx.env.services.onYield = [&] { fx.env.services.clock += std::chrono::seconds(3); };
        quarvel::ui::SliceFile(fx.form);
        QCOMPARE(fx.env.services.notifications, QStringList{fx.finishedText()});
    }

    void diskFull_data()
    {
        QTest::addColumn<bool>("removable");
        QTest::addColumn<QStringList>("texts");
        // The messages in order after the question about the plan. On a removable medium, Retry
        // meets the same full disk and brings the message a second time, and Cancel ends the run.
        // A fixed disk cannot be changed for another, so there the message comes once and without
        // the request.
        QTest::newRow("removable medium")
            << true
            << QStringList{"The disk is full!\nPlease insert another disk",
                           "The disk is full!\nPlease insert another disk"};
        QTest::newRow("fixed disk") << false << QStringList{"The disk is full!"};
    }
    void diskFull()
    {
        QFETCH(bool, removable);
        QFETCH(QStringList, texts);
        SliceFixture fx(45000);
        fx.env.services.removableMedium = removable;
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::Retry, MessageAnswer::Cancel};
        // Writes to chunk3 fail as on a full disk, however often they are retried.
        FailingFileOpener full("work/chunk3", FailingFileOpener::Fault::WriteDiskFull);
        // Has to be in place before SliceFile opens its files. The opener it hands out is declared
        // above it and so outlives it.
        quarvel::core::ScopedFileOpener injected(full);
        quarvel::ui::SliceFile(fx.form);

        QStringList shown;
        // Leaves out the question about the plan, which has a title and icon of its own.
        for (const auto& message : fx.env.services.messages.mid(1)) {
            QCOMPARE(message.title, QStringLiteral("Disk Full"));
            QCOMPARE(message.icon, MessageIcon::Critical);
            shown << message.text;
        }
        QCOMPARE(shown, texts);
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
        QVERIFY(fx.env.services.unexpectedQuestions.isEmpty());
    }

    void overBuffering()
    {
        SliceFixture fx(45000);
        fx.env.services.answers = {MessageAnswer::Yes};
        // chunk2 is open and empty after the first chunk; make it too long.
        fx.env.services.onYield = [&] {
            // 20,001 Bytes are more than the 10,000 a chunk may hold. Once written the file is no
            // longer empty, so a later yield would leave it alone.
            if (fs::file_size(fx.files.file("work/chunk2")) == 0)
                quarvel::test::writePatternFile(fx.files.file("work/chunk2"), 20001);
        };
        quarvel::ui::SliceFile(fx.form);
        QCOMPARE(fx.env.services.messages.last().title, QStringLiteral("Over Buffering"));
        QCOMPARE(fx.lastMessage(),
                 QStringLiteral("The buffer contains too much data and has corrupted the output "
                                "file"));
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
    }

    void missingFileEndsTheRunWithItsName()
    {
        SliceFixture fx(45000);
        fx.env.services.answers = {MessageAnswer::Yes};
        // With the directory gone, the next chunk file cannot be made.
        fx.env.services.onYield = [&] { fs::remove_all(fx.files.file("work")); };
        quarvel::ui::SliceFile(fx.form);
        QCOMPARE(fx.env.services.messages.last().title, QStringLiteral("Error Handler"));
        QVERIFY(fx.lastMessage().startsWith(QStringLiteral("File not found (error 53)\n")));
        QVERIFY(controls(fx.form).btnSlicefile->isEnabled());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(SliceCommandTest)
#include "SliceCommandTest.moc"
