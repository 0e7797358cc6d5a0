/*
 * Drives the main window through its widgets and compares what the widgets, the settings store and
 * the recorded file questions hold afterwards. The tests work on a UiTestEnvironment of their own:
 * stored settings and prepared dialog answers go into it first, then its context is handed to a
 * new form. A restart is played by building a second form on the same environment after the first
 * is destroyed. Clicks and drops are sent as events, while choices in the combo box and the
 * completer are emitted as signals.
 */
#include "ui/windows/Form1.h"
#include "settings/SettingsStore.h"
#include "tests/support/qt/Form1Controls.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/windows/PathBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <set>

using quarvel::test::controls;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::Form1;

namespace {

// Drags urls onto the window and drops them, as the desktop's file manager
// does, offering a copy or a move; whether the window took the drop, and
// only ever as a copy.
bool dropOnto(Form1& form, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint middle = form.rect().center();
    // Both actions are offered so that the window has a choice to get wrong: a drop taken as a
    // move would entitle the file manager to delete the source, hence the check for CopyAction on
    // both events below.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    // Qt delivers a drop only to a widget that accepted the drag on entry, so a refusal here
    // already settles the answer and no drop is sent.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(middle), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    return drop.isAccepted() && enter.dropAction() == Qt::CopyAction &&
           drop.dropAction() == Qt::CopyAction;
}

} // namespace

// QTest runs the private slots without parameters in the order they are declared. A slot whose
// name ends in _data fills the table for its namesake, which then runs once per row; recentIn
// takes arguments and is therefore not run as a test.
class Form1Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected sizes are written with comma grouping, such as 1,457,664, so they match only
    // under a locale that groups digits this way.
    void initTestCase() { quarvel::test::useUsLocale(); }

    void firstStartWithEmptyStore()
    {
        // The environment is declared before the form and so outlives it, since locals are
        // destroyed in reverse order. Keep this order, as the form is built on the environment's
        // context.
        UiTestEnvironment env;
        Form1 form(env.context);
        QCOMPARE(form.windowTitle(), QStringLiteral("Quarvel"));
        QCOMPARE(controls(form).Text1->text(), QString());
        QCOMPARE(controls(form).Text2->text(), QStringLiteral("10,000"));
        QCOMPARE(controls(form).Text2->toolTip(), QStringLiteral("Slice size"));
        QCOMPARE(controls(form).TxtWorkDirectory->text(),
                 QDir::homePath() + QStringLiteral("/slice"));
        QCOMPARE(form.comboSizeText(), QStringLiteral("(custom)"));
        QCOMPARE(controls(form).comboSize->count(), 14);
        QCOMPARE(controls(form).comboSize->itemText(0), QStringLiteral("(custom)"));
        // The custom entry carries its size as item data, a plain number of bytes without
        // separators: 10000 here for the 10,000 shown in the size box.
        QCOMPARE(controls(form).comboSize->itemData(0).toLongLong(), 10000);
        QVERIFY(controls(form).Text2->isEnabled());
        QCOMPARE(controls(form).XLoopLabel->text(), QStringLiteral("0 of 0"));
        QVERIFY(!form.cancelRequested());
    }

    void restoresTheLastRequest()
    {
        UiTestEnvironment env;
        // The values must be stored before the form is built, because the checks follow
        // construction directly with nothing in between that would load them.
        env.settings.WriteSetting(QStringLiteral("Last Sliced File"),
                                  QStringLiteral("/data/Movie.avi"));
        env.settings.WriteSetting(QStringLiteral("Working Directory"),
                                  QStringLiteral("/media/Stick"));
        env.settings.WriteSetting(QStringLiteral("Slice Size"), QStringLiteral("1,457,664"));
        Form1 form(env.context);
        QCOMPARE(controls(form).Text1->text(), QStringLiteral("/data/Movie.avi"));
        QCOMPARE(controls(form).Text1->toolTip(), QStringLiteral("/data/Movie.avi"));
        QCOMPARE(controls(form).TxtWorkDirectory->text(), QStringLiteral("/media/Stick"));
        QCOMPARE(controls(form).TxtWorkDirectory->toolTip(),
                 QStringLiteral("File slices will be placed in /media/Stick"));
        QCOMPARE(controls(form).Text2->text(), QStringLiteral("1,457,664"));
        QCOMPARE(controls(form).Text2->toolTip(),
                 QStringLiteral("Slice size is set to 1,457,664 Bytes"));
        // A restored size goes into the custom entry's data, replacing the 10000 of a first start.
        // This holds even for 1,457,664, which is also the size of the 1.44Mb preset.
        QCOMPARE(controls(form).comboSize->itemData(0).toLongLong(), 1457664);
    }

    void presets_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("sizeBoxEnabled");
        // The names cannot simply be multiplied out to get the sizes. 100Kb is 100 x 1,024 =
        // 102,400 and 5.00Mb is 5,000 x 1,024 = 5,120,000, but 720 x 1,024 would be 737,280 while
        // the 720Kb entry gives 730,112.
        QTest::newRow("100Kb") << "100Kb"
                               << "102,400" << false;
        QTest::newRow("720Kb") << "720Kb"
                               << "730,112" << false;
        QTest::newRow("1.44Mb") << "1.44Mb"
                                << "1,457,664" << false;
        QTest::newRow("5.00Mb") << "5.00Mb"
                                << "5,120,000" << false;
        QTest::newRow("ZIP") << "100Mb ZIP"
                             << "100,431,872" << false;
        QTest::newRow("custom") << "(custom)"
                                << "10,000" << true;
    }
    void presets()
    {
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        QFETCH(bool, sizeBoxEnabled);
        UiTestEnvironment env;
        Form1 form(env.context);
        const int index = controls(form).comboSize->findText(entry);
        QVERIFY(index >= 0);
        // QComboBox sends activated only when the user chooses an entry, not for setCurrentIndex,
        // so the test emits it itself. The index is set first, because that is the state a handler
        // finds after a real choice.
        controls(form).comboSize->setCurrentIndex(index);
        Q_EMIT controls(form).comboSize->activated(index);
        QCOMPARE(controls(form).Text2->text(), shown);
        QCOMPARE(controls(form).Text2->isEnabled(), sizeBoxEnabled);
        // Choosing an entry names the size in the tooltip even for the custom one: on a first
        // start it reads "Slice size", and after this step "Slice size is set to 10,000 Bytes".
        QCOMPARE(controls(form).Text2->toolTip(),
                 QStringLiteral("Slice size is set to ") + shown + QStringLiteral(" Bytes"));
    }

    void customEntryBringsBackItsValue()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        const int floppy = controls(form).comboSize->findText(QStringLiteral("1.44Mb"));
        controls(form).comboSize->setCurrentIndex(floppy);
        Q_EMIT controls(form).comboSize->activated(floppy);
        QVERIFY(!controls(form).Text2->isEnabled());
        // The size box reads 1,457,664 by now, so the custom size can only come back as 10,000 if
        // it was kept apart from the box's text.
        controls(form).comboSize->setCurrentIndex(0);
        Q_EMIT controls(form).comboSize->activated(0);
        QCOMPARE(controls(form).Text2->text(), QStringLiteral("10,000"));
        QVERIFY(controls(form).Text2->isEnabled());
    }

    void lockControlsTogglesExactlyTheTwelve()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        const int floppy = controls(form).comboSize->findText(QStringLiteral("1.44Mb"));
        // A preset is chosen first so that the size box is already disabled before locking.
        // Unlocking must then enable it as well, which a test starting from the custom entry could
        // not show.
        controls(form).comboSize->setCurrentIndex(floppy);
        Q_EMIT controls(form).comboSize->activated(floppy);
        const std::set<QString> locked{"btnSelectFile", "btnSetWorkingDirectory",
                                       "btnSlicefile",  "btnSplicefile",
                                       "btnOptions",    "btnAbout",
                                       "Text1",         "BtnBrowse",
                                       "Text2",         "TxtWorkDirectory",
                                       "BtnBrowse2",    "comboSize"};

        form.LockControls(true);
        std::set<QString> disabled;
        // Only direct children are looked at, because disabling a widget also disables the widgets
        // inside it, and those would turn up in the set as extra names. Comparing whole sets
        // catches a control locked by mistake as well as one forgotten.
        for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isEnabled())
                disabled.insert(child->objectName());
        }
        QCOMPARE(disabled, locked);
        QVERIFY(controls(form).BtnCancel->isEnabled());

        form.LockControls(false);
        for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(child->isEnabled(), qPrintable(child->objectName()));
        QCOMPARE(form.comboSizeText(), QStringLiteral("1.44Mb")); // size box enabled anyway
    }

    void cancelButtonSetsTheRequest()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        // Locking first puts the window in the state of a slice run. A disabled widget ignores
        // mouse clicks, so the request arrives only if Cancel was left enabled.
        form.LockControls(true);
        QTest::mouseClick(controls(form).BtnCancel, Qt::LeftButton);
        QVERIFY(form.cancelRequested());
    }

    void pickedFileIsShownAndStored()
    {
        UiTestEnvironment env;
        // The prepared answer takes the place of a real file dialog, which would block the test.
        // The question asked is recorded in fileQuestions, where title, filter and initial folder
        // can be checked.
        env.services.chosenFiles.push_back(QStringLiteral("/Data/Films/Movie.AVI"));
        Form1 form(env.context);
        QTest::mouseClick(controls(form).BtnBrowse, Qt::LeftButton);
        QCOMPARE(controls(form).Text1->text(), QStringLiteral("/Data/Films/Movie.AVI"));
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("Last Sliced File"), ""),
                 QStringLiteral("/Data/Films/Movie.AVI"));
        QCOMPARE(env.services.fileQuestions.size(), 1);
        QCOMPARE(env.services.fileQuestions[0].title, QStringLiteral("Select file to slice"));
        QVERIFY(env.services.fileQuestions[0].filter.startsWith(QStringLiteral("All files (*)")));
    }

    void fileDialogOpensInTheFolderLastUsed()
    {
        UiTestEnvironment env;
        // Only the folders are created, not the two files in them: the dialog's starting place
        // depends on the folder existing, as the next test shows by leaving it out.
        QDir().mkpath(env.path(QStringLiteral("Films")));
        QDir().mkpath(env.path(QStringLiteral("Music")));
        env.settings.WriteSetting(QStringLiteral("Last Sliced File"),
                                  env.path(QStringLiteral("Films/Movie.avi")));
        // The first click picks the song, which makes Music the folder for the second question.
        // The second answer is empty, as from a cancelled dialog, since only its question matters.
        env.services.chosenFiles = {env.path(QStringLiteral("Music/Song.ogg")), QString()};
        Form1 form(env.context);
        QTest::mouseClick(controls(form).BtnBrowse, Qt::LeftButton);
        QTest::mouseClick(controls(form).BtnBrowse, Qt::LeftButton);
        QCOMPARE(env.services.fileQuestions.size(), 2);
        QCOMPARE(env.services.fileQuestions[0].initialFolder, env.path(QStringLiteral("Films")));
        QCOMPARE(env.services.fileQuestions[1].initialFolder, env.path(QStringLiteral("Music")));
    }

    void fileDialogOpensAtHomeWhenTheLastFolderIsGone()
    {
        UiTestEnvironment env;
        env.settings.WriteSetting(QStringLiteral("Last Sliced File"),
                                  env.path(QStringLiteral("Gone/Movie.avi")));
        Form1 form(env.context);
        QTest::mouseClick(controls(form).btnSelectFile, Qt::LeftButton);
        // value(0) yields a default question if none was asked, so a click without effect shows up
        // as a failed comparison and not as an access out of range.
        QCOMPARE(env.services.fileQuestions.value(0).initialFolder, QDir::homePath());
    }

    void argumentOrDropOpensAFileOrAFolder_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("folder");
        QTest::newRow("file as argument") << false << false;
        QTest::newRow("folder as argument") << false << true;
        QTest::newRow("file dropped") << true << false;
        QTest::newRow("folder dropped") << true << true;
    }
    void argumentOrDropOpensAFileOrAFolder()
    {
        QFETCH(bool, dropped);
        QFETCH(bool, folder);
        UiTestEnvironment env;
        const QString directory = env.path(QStringLiteral("Big Films"));
        // The space and the # matter for the dropped rows: a bare # would begin the fragment of a
        // URL and cut the name short, so the path must survive the way into the URL and back.
        const QString file = directory + QStringLiteral("/Movie #1.avi");
        QDir().mkpath(directory);
        // The file has to exist on disk, because the form is given just a path, with nothing
        // beside it that says whether it means a file or a folder.
        QFile(file).open(QIODevice::WriteOnly);
        const QString path = folder ? directory : file;
        env.settings.WriteSetting(QStringLiteral("Last Sliced File"), QStringLiteral("/old"));
        env.settings.WriteSetting(QStringLiteral("Working Directory"), QStringLiteral("/work"));
        Form1 form(env.context);
        if (dropped)
            QVERIFY(dropOnto(form, {QUrl::fromLocalFile(path)}));
        else
            form.openPath(path);

        // Opening one kind must leave the other alone: a folder changes the working directory and
        // keeps /old as the file, while a file replaces /old and keeps /work.
        const QString expectedFile = folder ? QStringLiteral("/old") : file;
        const QString expectedDirectory = folder ? directory : QStringLiteral("/work");
        QCOMPARE(controls(form).Text1->text(), expectedFile);
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("Last Sliced File"), ""), expectedFile);
        QCOMPARE(controls(form).TxtWorkDirectory->text(), expectedDirectory);
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("Working Directory"), ""),
                 expectedDirectory);
        // The dialog folder follows the source file, not the working directory. After a folder is
        // opened the file is still /old, whose parent is the root; after a file is opened it is
        // the folder holding that file.
        QCOMPARE(form.commonDialogFolder(), folder ? QStringLiteral("/") : directory);
    }

    void dropsThatAreNotOneLocalPathAreRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("locked");
        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a"));
        QTest::newRow("web address")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))} << false;
        // Either file would do alone; the pair is refused because the window has room for one
        // source file.
        QTest::newRow("two files") << QList<QUrl>{local, QUrl::fromLocalFile("/tmp/b")} << false;
        // The same single file that would otherwise qualify, so the lock alone has to cause the
        // refusal.
        QTest::newRow("during a slice run") << QList<QUrl>{local} << true;
    }
    void dropsThatAreNotOneLocalPathAreRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, locked);
        UiTestEnvironment env;
        env.settings.WriteSetting(QStringLiteral("Last Sliced File"), QStringLiteral("/old"));
        Form1 form(env.context);
        form.LockControls(locked);
        QVERIFY(!dropOnto(form, urls));
        QCOMPARE(controls(form).Text1->text(), QStringLiteral("/old"));
    }

    void workingDirectoryBoxShowsTheStartOfALongPath()
    {
        UiTestEnvironment env;
        const QString longPath = QStringLiteral("/media/stick/") + QString(200, QLatin1Char('x'));
        env.settings.WriteSetting(QStringLiteral("Working Directory"), longPath);
        Form1 form(env.context);
        form.show();
        // QLineEdit puts the cursor at the end when its text is set and scrolls to keep it
        // visible, so a long path would show only its tail. Position 0 keeps the beginning in
        // view.
        QCOMPARE(controls(form).TxtWorkDirectory->cursorPosition(), 0);
        QCOMPARE(controls(form).TxtWorkDirectory->toolTip(),
                 QStringLiteral("File slices will be placed in ") + longPath);
    }

    void workingDirectoryBoxShowsBothEndsOfALongPath()
    {
        UiTestEnvironment env;
        const QString longPath = QStringLiteral("/media/stick/") + QString(200, QLatin1Char('x')) +
                                 QStringLiteral("/Holiday Slices");
        env.settings.WriteSetting(QStringLiteral("Working Directory"), longPath);
        Form1 form(env.context);
        form.show();
        // The box is looked up by its own type to reach shownText, the shortened form on display.
        // text() must still return the whole path, as anything that reads the box relies on it.
        const auto* box = form.findChild<quarvel::ui::PathBox*>(QStringLiteral("TxtWorkDirectory"));
        QVERIFY(box);
        QCOMPARE(box->text(), longPath);
        const QString shown = box->shownText();
        // U+2026 is the ellipsis that replaces the middle. The full path has 13 + 200 + 15 = 228
        // characters, so staying under 100 proves that it was really cut, with the start and the
        // last folder both kept.
        QVERIFY2(shown.startsWith(QStringLiteral("/med")) && shown.contains(QChar(0x2026)) &&
                     shown.endsWith(QStringLiteral("/Holiday Slices")) && shown.size() < 100,
                 qPrintable(shown));
        QVERIFY(box->fontMetrics().horizontalAdvance(shown) < box->width());
    }

    // Entries of the file box's and the working-directory box's lists, newest
    // first.
    static QStringList recentIn(const Form1& form, const char* box)
    {
        // Reads the completer's source model, not its completionModel, which is filtered by the
        // text typed so far and could hide entries.
        const auto* completer =
            form.findChild<QLineEdit*>(QLatin1String(box), Qt::FindDirectChildrenOnly)->completer();
        QStringList entries;
        for (int row = 0; row < completer->model()->rowCount(); ++row)
            entries << completer->model()->index(row, 0).data().toString();
        return entries;
    }

    void recentEntriesSurviveARestartAndDropWhatIsGone()
    {
        UiTestEnvironment env;
        QStringList files;
        for (int number = 1; number <= 12; ++number) {
            files << env.path(QStringLiteral("file%1.avi").arg(number));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QStringList folders{env.path(QStringLiteral("program")),
                                  env.path(QStringLiteral("config"))};
        {
            Form1 form(env.context);
            for (const QString& file : files)
                form.useSourceFile(file);
            form.useSourceFile(files[3]); // again: moves up, not listed twice
            for (const QString& folder : folders)
                form.useWorkingDirectory(folder);
            // Twelve files were used but the list holds ten. With files[3] moved to the front, the
            // indices run 3, 11, 10, 9, 8, 7, 6, 5, 4, 2; the two oldest, 0 and 1, have dropped
            // out.
            QCOMPARE(recentIn(form, "Text1").size(), 10);
        }
        // The deletions happen between the two forms, so it is the restarted one that has to
        // notice them.
        QVERIFY(QFile::remove(files[11]));
        QVERIFY(QDir(folders[1]).removeRecursively());

        Form1 restarted(env.context);
        // The ten entries less the deleted files[11] leave nine in unchanged order. The files 0
        // and 1 still exist but do not return to fill the gap.
        QCOMPARE(recentIn(restarted, "Text1"),
                 (QStringList{files[3], files[10], files[9], files[8], files[7], files[6], files[5],
                              files[4], files[2]}));
        QCOMPARE(recentIn(restarted, "TxtWorkDirectory"), QStringList{folders[0]});
        QVERIFY(
            controls(restarted).Text1->findChild<QAction*>(QStringLiteral("recent"))->isEnabled());

        // Picking an entry uses it as the file dialog would.
        Q_EMIT controls(restarted).Text1->completer()->activated(files[5]);
        QCOMPARE(controls(restarted).Text1->text(), files[5]);
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("Last Sliced File"), ""), files[5]);
        QCOMPARE(recentIn(restarted, "Text1").first(), files[5]);
    }

    void cancelledFileDialogKeepsTheOldFile()
    {
        UiTestEnvironment env;
        env.settings.WriteSetting(QStringLiteral("Last Sliced File"), QStringLiteral("/old"));
        // An empty name is what a cancelled file dialog returns. It must reach neither the box nor
        // the store, or the last file would be lost.
        env.services.chosenFiles.push_back(QString());
        Form1 form(env.context);
        QTest::mouseClick(controls(form).btnSelectFile, Qt::LeftButton);
        QCOMPARE(controls(form).Text1->text(), QStringLiteral("/old"));
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("Last Sliced File"), ""),
                 QStringLiteral("/old"));
    }

    void sizeBoxClickFormatsItsNumber()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        // setText leaves the digits as they are; the separators come with the click, which turns
        // 1500000 into 1,500,000.
        controls(form).Text2->setText(QStringLiteral("1500000"));
        QTest::mouseClick(controls(form).Text2, Qt::LeftButton);
        QCOMPARE(controls(form).Text2->text(), QStringLiteral("1,500,000"));
    }

    void skinsFolderIsCreatedOnce()
    {
        UiTestEnvironment env;
        const QString skins = env.context.programFolder + QStringLiteral("/skins");
        {
            // The inner scope destroys the first form, so that the one built later stands for a
            // second start with the folder already in place.
            Form1 form(env.context);
            QCOMPARE(form.skinsFolder(), skins);
        }
        QVERIFY(QFileInfo(skins).isDir());
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("SkinsPath"), ""), skins);

        // A marker value reveals any write: had the second start stored the path again, as the
        // first did, the marker would be gone.
        env.settings.WriteSetting(QStringLiteral("SkinsPath"), QStringLiteral("untouched"));
        Form1 again(env.context);
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("SkinsPath"), ""),
                 QStringLiteral("untouched"));
    }

    void skinsFolderFallsBackToUserData()
    {
        UiTestEnvironment env;
        // No one, root included, can create a folder here.
        env.context.programFolder = QStringLiteral("/proc/self/quarvel");
        Form1 form(env.context);
        const QString skins = env.context.userDataFolder + QStringLiteral("/skins");
        QCOMPARE(form.skinsFolder(), skins);
        QVERIFY(QFileInfo(skins).isDir());
        // The setting must name the folder really in use, here the one under the user data, not
        // the one that could not be created.
        QCOMPARE(env.settings.ReadSetting(QStringLiteral("SkinsPath"), ""), skins);
    }

    void layoutFollowsTheTwips()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        QCOMPARE(form.size(), QSize(327, 190));
        // Equal minimum and maximum sizes make the window fixed, which is why it goes without a
        // maximize button but keeps the one to minimize.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(controls(form).Text1->geometry(), QRect(96, 56, 193, 19));
        QCOMPARE(controls(form).BtnCancel->geometry(), QRect(264, 136, 57, 25));
        QCOMPARE(controls(form).btnAbout->toolTip(), QStringLiteral("About Quarvel"));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        // The image fills the whole client area, behind or beneath the positions checked above, so
        // it has to change along with the window size.
        QCOMPARE(controls(form).Image1->geometry(), form.rect());
    }

    void closingEndsTheProgram()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        form.show();
        form.close();
        // The form ends the program through the services, which merely set a flag here, so the
        // test process lives on to check it.
        QVERIFY(env.services.programEnded);
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
