/*
 * Runs the splice command on real chunk sets in temporary folders and compares the rebuilt file
 * with the original byte for byte. The fixture slices a pattern file with the core code, keeps its
 * content in memory and deletes it, so the rebuilt file has to come from the chunks. A test queues
 * its answers, calls SpliceFile, which returns when the run has ended, and then reads the recorded
 * messages, the bars and the folder. In a plain splice the yield hook runs once per chunk, which
 * lets tests click, close the window or advance the fake clock at a known point.
 */
#include "ui/commands/SpliceCommand.h"
#include "core/SlicePlan.h"
#include "core/SliceRun.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/ScriptedSliceHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Form1Controls.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/commands/SliceCommand.h"
#include "ui/windows/Form1.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <filesystem>
#include <variant>

using quarvel::test::controls;
using quarvel::test::TempDir;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::Form1;
using quarvel::ui::MessageAnswer;
using quarvel::ui::MessageIcon;
namespace fs = std::filesystem;

namespace {

// A window whose working directory holds the chunk set of Movie.avi.
struct SpliceFixture
{
    // The form is built from env.context, which works because env is declared before it. Only the
    // folder is entered in the window; the name Movie.avi that shows up in the questions is not
    // typed in anywhere.
    SpliceFixture(long long length, long long sliceSize) : form(env.context)
    {
        quarvel::test::writePatternFile(files.file("Movie.avi"), length);
        auto plan =
            quarvel::core::makeSlicePlan(files.file("Movie.avi"), files.file("work"), sliceSize);
        quarvel::test::ScriptedSliceHost host;
        // std::get throws if the plan could not be made, so a fixture with unusable sizes stops
        // its test here and does not go on without chunks.
        quarvel::core::runSlice(std::get<quarvel::core::SlicePlan>(plan), host, "");
        // The content must be read before the file is removed on the next line.
        original = quarvel::test::readWholeFile(files.file("Movie.avi"));
        fs::remove(files.file("Movie.avi"));
        controls(form).TxtWorkDirectory->setText(QString::fromStdString(files.file("work")));
    }
    // The closing text of a verified rebuild, which names its folder.
    QString verifiedText() const
    {
        return QStringLiteral("Movie.avi has been verified as OK\n\nFolder: ") +
               QString::fromStdString(files.file("work"));
    }
    // Reads from the work folder, where the splice puts its result, and not from the place of the
    // deleted original.
    std::string rebuilt() const
    {
        return quarvel::test::readWholeFile(files.file("work/Movie.avi"));
    }
    // Needs at least one recorded message, so it is meant for use after a run.
    const quarvel::test::FakeUiServices::Message& last() const
    {
        return env.services.messages.last();
    }

    // Destruction runs from the bottom up: the form goes before the environment it uses, and the
    // folder goes last of these.
    TempDir files;
    UiTestEnvironment env;
    Form1 form;
    std::string original;
};

} // namespace

class SpliceCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { quarvel::test::useUsLocale(); }

    // The number of chunks is length / sliceSize + 1 in whole numbers: 25,000 / 10,000 + 1 = 3
    // with a last chunk of 5,000 bytes, 20,000 / 10,000 + 1 = 3 with an empty one, and 12,345 /
    // 1,000 + 1 = 13 with 345 bytes. Thirteen also brings in two-digit numbers, where chunk10
    // would sort before chunk2 by name.
    void roundTrip_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("sliceSize");
        QTest::addColumn<int>("chunks");
        QTest::newRow("short last chunk") << 25000 << 10000 << 3;
        QTest::newRow("empty last chunk") << 20000 << 10000 << 3;
        QTest::newRow("twelve chunks and more") << 12345 << 1000 << 13;
    }
    // Follows one successful splice from the question to the closing box, recording the counter
    // label at each yield.
    void roundTrip()
    {
        QFETCH(int, length);
        QFETCH(int, sliceSize);
        QFETCH(int, chunks);
        SpliceFixture fx(length, sliceSize);
        fx.env.services.answers = {MessageAnswer::Yes};
        QStringList counters;
        fx.env.services.onYield = [&] { counters << controls(fx.form).XLoopLabel->text(); };
        quarvel::ui::SpliceFile(fx.form);

        QCOMPARE(fx.rebuilt(), fx.original);
        QCOMPARE(fx.env.services.messages.first().text,
                 QStringLiteral("Are you sure you want to splice 'Movie.avi'"));
        QCOMPARE(fx.env.services.messages.first().title, QStringLiteral("Splice File"));
        QCOMPARE(fx.last().text, fx.verifiedText());
        QCOMPARE(fx.last().title, QStringLiteral("Finished the Puzzle !"));
        // One yield per chunk, the empty one included. Other tests here count on this when they
        // act at a given chunk.
        QCOMPARE(counters.size(), chunks);
        // arg replaces both %1 marks with the same number, so 3 chunks give "3 of 3".
        QCOMPARE(counters.last(), QStringLiteral("%1 of %1").arg(chunks));
        QCOMPARE(controls(fx.form).XLoopLabel->text(), QStringLiteral("%1 of %1").arg(chunks));
        // The overall bar counts bytes, so it ends at the file's length. The bar for the current
        // chunk is back at 0.
        QCOMPARE(controls(fx.form).PBTotal->value(), length);
        QCOMPARE(controls(fx.form).PBCurrent->value(), 0);
        QVERIFY(!fx.env.services.programEnded);
    }

    // Two runs in one window: the first replaces an ordinary file after saying so in its question,
    // the second meets a read-only file and must leave it alone.
    void questionSaysAFileWillBeReplacedAndAReadOnlyOneIsKept()
    {
        SpliceFixture fx(25000, 10000);
        quarvel::test::writeTextFile(fx.files.file("work/Movie.avi"), "earlier");
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::Ok};
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(fx.env.services.messages.first().text,
                 QStringLiteral("Are you sure you want to splice 'Movie.avi'\n\nA file of that "
                                "name exists and will be replaced."));
        QCOMPARE(fx.rebuilt(), fx.original);

        quarvel::test::writeTextFile(fx.files.file("work/Movie.avi"), "earlier");
        // permissions replaces all the bits, so just reading by the owner is left. On POSIX
        // systems a rename could still replace such a file, as that depends on the folder's
        // permissions, so the refusal has to come from looking at the file itself.
        fs::permissions(fx.files.file("work/Movie.avi"), fs::perms::owner_read);
        fx.env.services.answers = {MessageAnswer::Ok};
        quarvel::ui::SpliceFile(fx.form);
        QVERIFY2(fx.last().text.contains(QStringLiteral("read-only")), qPrintable(fx.last().text));
        QCOMPARE(fx.rebuilt(), std::string("earlier"));
    }

    // Without slice.dat the command gives up before it touches the bars. The 40 is a mark that a
    // reset would wipe out.
    void noDescriptorLeavesTheBarsAlone()
    {
        SpliceFixture fx(25000, 10000);
        fs::remove(fx.files.file("work/slice.dat"));
        controls(fx.form).PBTotal->setValue(40);
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(fx.last().text, QStringLiteral("The slice.dat file could not be found in the "
                                                "working directory,\nplease select another "
                                                "directory."));
        QCOMPARE(fx.last().icon, MessageIcon::Information);
        QCOMPARE(controls(fx.form).PBTotal->value(), 40);
    }

    // Here the same mark of 40 is gone afterwards: the bars are reset before the question is
    // asked. The question is the sole box, as a No needs no closing message.
    void declinedWritesNothing()
    {
        SpliceFixture fx(25000, 10000);
        controls(fx.form).PBTotal->setValue(40);
        fx.env.services.answers = {MessageAnswer::No};
        quarvel::ui::SpliceFile(fx.form);
        QVERIFY(!fs::exists(fx.files.file("work/Movie.avi")));
        QCOMPARE(controls(fx.form).PBTotal->value(), 0);
        QCOMPARE(fx.env.services.messages.size(), 1);
    }

    // The old file has 30,000 bytes and the rebuilt one 25,000. Writing over the old one in place
    // without shortening it would leave 5,000 old bytes at the end, and the comparison would fail.
    void longerOldOutputIsReplacedByTheRebuild()
    {
        SpliceFixture fx(25000, 10000);
        quarvel::test::writePatternFile(fx.files.file("work/Movie.avi"), 30000, 7);
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(fx.last().text, fx.verifiedText());
        QCOMPARE(fx.rebuilt(), fx.original);
        QCOMPARE(controls(fx.form).PBTotal->value(), controls(fx.form).PBTotal->maximum());
    }

    // Chunk 2 is either removed or cut to the 5 bytes of "short" where 10,000 belong. In both
    // cases the box must name it, and the earlier Movie.avi must keep its content, so output may
    // not go to that name before the chunks have proved good.
    void missingOrDamagedChunkIsNamedAndEarlierFileKept()
    {
        for (const bool damaged : {false, true}) {
            SpliceFixture fx(25000, 10000);
            quarvel::test::writeTextFile(fx.files.file("work/Movie.avi"), "earlier");
            if (damaged)
                quarvel::test::writeTextFile(fx.files.file("work/chunk2"), "short");
            else
                fs::remove(fx.files.file("work/chunk2"));
            fx.env.services.answers = {MessageAnswer::Yes};
            quarvel::ui::SpliceFile(fx.form);
            QVERIFY(fx.last().text.startsWith(
                damaged ? QStringLiteral("Chunk 2 of 3 is damaged")
                        : QStringLiteral("Chunk 2 of 3 could not be found")));
            QVERIFY(fx.last().text.endsWith(
                QStringLiteral("Nothing has been written under the name Movie.avi.")));
            QCOMPARE(quarvel::test::readWholeFile(fx.files.file("work/Movie.avi")),
                     std::string("earlier"));
        }
    }

    // Cancel is clicked at each yield. The first Yes accepts the splice, the No lets the run go on
    // past chunk 1, and the last Yes stops it at chunk 2 of 3. That makes three boxes, and no file
    // under the final name.
    void cancelNoGoesOnYesEndsTheProgram()
    {
        SpliceFixture fx(25000, 10000);
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes};
        fx.env.services.onYield = [&] { controls(fx.form).BtnCancel->click(); };
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(fx.env.services.messages.size(), 3);
        QCOMPARE(fx.last().text, QStringLiteral("Are you sure that you want to cancel ?"));
        QVERIFY(fx.env.services.programEnded);
        QVERIFY(!fs::exists(fx.files.file("work/Movie.avi")));
    }

    // The same answers as for the Cancel button, but given to an attempt to close the window.
    // 45,000 bytes make five chunks, so a stop after two is clearly before the end.
    void closingDuringTheRunAsksNoThenYes()
    {
        SpliceFixture fx(45000, 10000);
        fx.form.show();
        fx.env.services.answers = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes};
        int yields = 0;
        fx.env.services.onYield = [&] {
            ++yields;
            // Closing is tried at the first two yields. A third yield would mean that the Yes was
            // ignored, and the count checked after the run would show it.
            if (yields <= 2)
                fx.form.close();
            // The program may not end inside the close itself, while the splice is still on the
            // call stack; it ends after the run has stopped.
            QCOMPARE(fx.env.services.programEnded, false);
        };
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(yields, 2); // No went on; Yes stopped after the chunk being copied
        QCOMPARE(fx.env.services.messages.size(), 3);
        QCOMPARE(fx.last().text, QStringLiteral("Are you sure that you want to cancel ?"));
        QVERIFY(fx.env.services.programEnded);
        QVERIFY(!fs::exists(fx.files.file("work/Movie.avi")));
    }

    // Three chunks take 3 seconds at 1 second each and 6 seconds at 2, so the rows lie on either
    // side of the limit for a long run. The last row shows that length alone is not enough: the
    // window must also be inactive.
    void desktopIsToldOfALongRunWhileAway_data()
    {
        QTest::addColumn<int>("secondsPerChunk");
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<bool>("told");
        QTest::newRow("short run") << 1 << false << false;
        QTest::newRow("long run, user away") << 2 << false << true;
        QTest::newRow("long run, user watching") << 2 << true << false;
    }
    void desktopIsToldOfALongRunWhileAway()
    {
        QFETCH(int, secondsPerChunk);
        QFETCH(bool, windowActive);
        QFETCH(bool, told);
        SpliceFixture fx(25000, 10000);
        if (windowActive) {
            fx.form.show();
            QApplication::setActiveWindow(&fx.form);
            // Activation is asynchronous, so without this wait the run could start while the
            // window still counts as inactive.
            QVERIFY(QTest::qWaitForWindowActive(&fx.form));
        }
        fx.env.services.answers = {MessageAnswer::Yes};
        // The question before the rebuild does not count.
        fx.env.services.onMessage = [&](const auto&) {
            fx.env.services.clock += std::chrono::minutes(1);
        };
        fx.env.services.onYield = [&] {
            fx.env.services.clock += std::chrono::seconds(secondsPerChunk);
        };
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(fx.env.services.notifications,
                 told ? QStringList{fx.verifiedText()} : QStringList{});
    }

    // The closing box has a second button, and the fake takes the answer for it from a queue of
    // its own, apart from the ordinary answers.
    void openFolderShowsTheRebuiltFile_data()
    {
        QTest::addColumn<bool>("openFolder");
        QTest::newRow("OK") << false;
        QTest::newRow("Open Folder") << true;
    }
    void openFolderShowsTheRebuiltFile()
    {
        QFETCH(bool, openFolder);
        SpliceFixture fx(25000, 10000);
        fx.env.services.answers = {MessageAnswer::Yes};
        fx.env.services.openFolderAnswers = {openFolder};
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(fx.last().text, fx.verifiedText());
        // The file manager is handed the rebuilt file's path and not just its folder.
        QCOMPARE(fx.env.services.shownInFileManager,
                 openFolder ? QStringList{QString::fromStdString(fx.files.file("work/Movie.avi"))}
                            : QStringList{});
        // The folder joins the recent working directories.
        QCOMPARE(controls(fx.form).TxtWorkDirectory->completer()->model()->index(0, 0).data(),
                 QVariant(QString::fromStdString(fx.files.file("work"))));
    }

    // The progress starts at 0, reaches 1 and is then withdrawn with an empty optional, so the
    // launcher does not keep a full bar after the run. The size check comes first because the
    // lines after it index from the end.
    void launcherShowsTheProgressUntilTheEnd()
    {
        SpliceFixture fx(25000, 10000);
        fx.env.services.answers = {MessageAnswer::Yes};
        quarvel::ui::SpliceFile(fx.form);
        const auto& shown = fx.env.services.launcherProgress;
        QVERIFY(shown.size() >= 3);
        QCOMPARE(shown.first(), std::optional<double>(0.0));
        QCOMPARE(shown[shown.size() - 2], std::optional<double>(1.0));
        QVERIFY(!shown.last().has_value());
    }

    // Chunk 4 missing and chunk 7 damaged: the counter and the chunk bar
    // show the check and the rebuild, the overall bar never goes back, and
    // Cancel there ends the program with the set as it was.
    void rebuildFromRecoveryChunksShowsItsStepsAndTakesCancel_data()
    {
        QTest::addColumn<QString>("cancelAt");
        QTest::newRow("no cancel") << QString();
        QTest::newRow("while checking") << QStringLiteral("Checking chunk 5 of 11");
        QTest::newRow("while rebuilding") << QStringLiteral("Rebuilding 2 chunks: 0%");
    }
    void rebuildFromRecoveryChunksShowsItsStepsAndTakesCancel()
    {
        QFETCH(QString, cancelAt);
        using quarvel::test::kOneCode;
        TempDir files;
        const std::string work =
            quarvel::test::sliceWithRecovery(files.path(), "Movie.avi", kOneCode);
        quarvel::test::applyLoss(work, {"", kOneCode, {4}, {7}, {}, {}, 0});
        // Taken after the damage was done: a cancelled run must leave the damaged set exactly like
        // this, with no output or temporary file added.
        const auto before = quarvel::test::contentsOf(work);
        UiTestEnvironment env;
        Form1 form(env.context);
        controls(form).TxtWorkDirectory->setText(QString::fromStdString(work));
        // The first Yes accepts the splice; the second is for the cancel question in the rows that
        // click Cancel.
        env.services.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        QStringList counters;
        int totalBar = 0;
        bool totalWentBack = false;
        env.services.onYield = [&] {
            const QString counter = controls(form).XLoopLabel->text();
            counters << counter;
            // Once set, the flag stays set. The check waits until after the run because a failing
            // macro inside the lambda would leave just the lambda and not the test.
            totalWentBack = totalWentBack || controls(form).PBTotal->value() < totalBar;
            totalBar = controls(form).PBTotal->value();
            // The bar must agree with the percentage in the label. "Rebuilding 2 chunks: 40%" is
            // cut at its last space to "40%" and then to 40, and the bar's value * 100 / maximum,
            // rounded down, must be the same.
            if (counter.startsWith(QStringLiteral("Rebuilding")))
                QCOMPARE(controls(form).PBCurrent->value() * 100 /
                             controls(form).PBCurrent->maximum(),
                         counter.section(QLatin1Char(' '), -1).chopped(1).toInt());
            if (counter == cancelAt)
                controls(form).BtnCancel->click();
        };
        quarvel::ui::SpliceFile(form);

        if (!cancelAt.isEmpty()) {
            // No further yield may follow the one at which Cancel was confirmed.
            QCOMPARE(counters.last(), cancelAt);
            QCOMPARE(env.services.messages.last().text,
                     QStringLiteral("Are you sure that you want to cancel ?"));
            QVERIFY(env.services.programEnded);
            QVERIFY(quarvel::test::contentsOf(work) == before);
            return;
        }
        // These are the last steps of each stage; their presence is checked here, not their order.
        for (const QString& step :
             {QStringLiteral("Checking chunk 11 of 11"),
              QStringLiteral("Checking recovery chunk 3 of 3"),
              QStringLiteral("Rebuilding 2 chunks: 100%"), QStringLiteral("11 of 11")})
            QVERIFY2(counters.contains(step), qPrintable(counters.join(QLatin1Char(','))));
        QVERIFY(!totalWentBack);
        QCOMPARE(env.services.messages.last().text,
                 QStringLiteral("Movie.avi has been verified as OK\n\n2 chunks were rebuilt from "
                                "the recovery chunks.\n\nFolder: ") +
                     QString::fromStdString(work));
        QCOMPARE(quarvel::test::readWholeFile(work + "/Movie.avi"),
                 quarvel::test::readWholeFile(files.file("Movie.avi")));
        QCOMPARE(controls(form).PBCurrent->value(), 0);
    }

    // The hook calls both commands again while the outer splice is running, as a click handled in
    // mid-run could. Both calls must return without a box: the two messages are the outer run's
    // question and its closing text, and its result is undisturbed.
    void secondRunWhileSplicingIsRefused()
    {
        SpliceFixture fx(25000, 10000);
        fx.env.services.answers = {MessageAnswer::Yes};
        fx.env.services.onYield = [&] {
            quarvel::ui::SpliceFile(fx.form);
            quarvel::ui::SliceFile(fx.form);
        };
        quarvel::ui::SpliceFile(fx.form);
        QCOMPARE(fx.env.services.messages.size(), 2);
        QCOMPARE(fx.rebuilt(), fx.original);
    }
};

QTEST_MAIN(SpliceCommandTest)
#include "SpliceCommandTest.moc"
