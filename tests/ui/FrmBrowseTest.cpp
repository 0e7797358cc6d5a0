/*
 * Drives the working-directory chooser as a user would and checks three results: the directory its
 * list shows, the text box of the owning Form1 and the stored setting. Slots store a directory
 * where they need one, build a Form1 and then the FrmBrowse over it, in that order, because the
 * chooser starts from the stored value. OK must write the choice to both the box and the setting,
 * while Cancel must touch neither. Questions and messages go through env.services, which takes its
 * answers from lists filled beforehand and records what was asked.
 */
#include "ui/windows/FrmBrowse.h"
#include "settings/SettingsStore.h"
#include "tests/support/qt/Form1Controls.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/windows/DirectoryList.h"
#include "ui/windows/Form1.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using quarvel::test::controls;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::Form1;
using quarvel::ui::FrmBrowse;
using quarvel::ui::MessageAnswer;

namespace {

const QString kWorkingDirectory = QStringLiteral("Working Directory");

// The fallback is empty, so an absent setting and one stored as empty look the same to the
// callers.
QString storedDirectory(const UiTestEnvironment& env)
{
    return env.settings.ReadSetting(kWorkingDirectory, "");
}

} // namespace

class FrmBrowseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored column is relative to the environment's folder; opensStored tells whether the
    // chooser should start there or fall back.
    void load_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opensStored");
        QTest::newRow("existing directory") << "Projects/Big Film" << true;
        QTest::newRow("gone") << "Projects/Gone" << false;
        QTest::newRow("nothing stored") << "" << false;
    }
    void load()
    {
        QFETCH(QString, stored);
        QFETCH(bool, opensStored);
        UiTestEnvironment env;
        // Made for all rows, so in the "gone" row the parent Projects exists and just its last
        // part, Gone, does not.
        QDir().mkpath(env.path(QStringLiteral("Projects/Big Film")));
        // For the empty row the key is not written at all, which is the state of a first start.
        if (!stored.isEmpty())
            env.settings.WriteSetting(kWorkingDirectory, env.path(stored));
        Form1 form(env.context);
        FrmBrowse chooser(form);
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Select working directory."));
        // A directory that no longer exists gives way to the process's current directory, and the
        // check below requires that to happen without a message.
        QCOMPARE(chooser.Dir1->path(), opensStored ? env.path(stored) : QDir::currentPath());
        QVERIFY(env.services.messages.isEmpty());
    }

    // Both rows must come back unchanged. Capitals and blanks have to survive, and for "/" the
    // separator is the whole path, so dropping a trailing one would leave an empty string.
    void okTakesTheOpenDirectory_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("capitals kept") << "Projects/Big Film/Part ONE";
        QTest::newRow("root keeps its separator") << "/";
    }
    void okTakesTheOpenDirectory()
    {
        QFETCH(QString, opened);
        UiTestEnvironment env;
        // The root row means the real root of the file system, so it is not put under the
        // environment's folder.
        const QString target = opened == QLatin1String("/") ? opened : env.path(opened);
        QDir().mkpath(target);
        Form1 form(env.context);
        FrmBrowse chooser(form);
        // Moves the list without clicking an entry, so OK has the open directory itself to take.
        QVERIFY(chooser.Dir1->setPath(target));
        QTest::mouseClick(chooser.BtnOk, Qt::LeftButton);
        QCOMPARE(controls(form).TxtWorkDirectory->text(), target);
        QCOMPARE(storedDirectory(env), target);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
    }

    void okTakesTheHighlightedFolder()
    {
        UiTestEnvironment env;
        QDir().mkpath(env.path(QStringLiteral("Projects/Big Film")));
        env.settings.WriteSetting(kWorkingDirectory, env.path(QStringLiteral("Projects")));
        Form1 form(env.context);
        FrmBrowse chooser(form);
        // The chooser has to be on screen and laid out before visualItemRect can give a place that
        // a mouse click will hit.
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        // Folders sit below their parents in the tree, so the search must be recursive; without
        // that flag top-level items alone are compared.
        const auto found = chooser.Dir1->findItems(QStringLiteral("Big Film"),
                                                   Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        const QRect entry = chooser.Dir1->visualItemRect(found.first());
        // Item views receive mouse events on their viewport, and visualItemRect is in viewport
        // coordinates, so the click goes there and not to Dir1.
        QTest::mouseClick(chooser.Dir1->viewport(), Qt::LeftButton, {}, entry.center());
        QCOMPARE(chooser.Dir1->path(), env.path(QStringLiteral("Projects"))); // only highlighted
        QTest::mouseClick(chooser.BtnOk, Qt::LeftButton);
        // The highlight wins over the open directory: Projects is open, Big Film is highlighted,
        // and OK yields Projects/Big Film.
        QCOMPARE(controls(form).TxtWorkDirectory->text(),
                 env.path(QStringLiteral("Projects/Big Film")));
        QCOMPARE(storedDirectory(env), env.path(QStringLiteral("Projects/Big Film")));
    }

    void newFolderIsMadeInTheHighlightedOneAndTakenByOk()
    {
        UiTestEnvironment env;
        QDir().mkpath(env.path(QStringLiteral("Projects/Big Film")));
        env.settings.WriteSetting(kWorkingDirectory, env.path(QStringLiteral("Projects")));
        // Queued before the click, since the name question is answered from this list while the
        // click is being handled.
        env.services.typedTexts = {QStringLiteral("Part Two")};
        Form1 form(env.context);
        FrmBrowse chooser(form);
        // No entry was clicked, so the highlighted folder is the open one, Projects. Part Two
        // therefore becomes a sibling of Big Film.
        QTest::mouseClick(chooser.BtnNewFolder, Qt::LeftButton);
        const QString made = env.path(QStringLiteral("Projects/Part Two"));
        QVERIFY(QFileInfo(made).isDir());
        QCOMPARE(env.services.textQuestions,
                 QStringList{QStringLiteral("Name of the new folder in ") +
                             env.path(QStringLiteral("Projects")) + QLatin1Char(':')});
        // The new folder becomes the highlighted one, which is why the OK click below stores it
        // without a further selection.
        QCOMPARE(chooser.Dir1->highlightedPath(), made);
        QTest::mouseClick(chooser.BtnOk, Qt::LeftButton);
        QCOMPARE(storedDirectory(env), made);
    }

    // A null string stands for a cancelled question and a non-null empty one for OK without a
    // name, so the first two rows differ although both are empty. An empty reason means that no
    // message is expected.
    void newFolderRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("empty") << ""
                               << "Please type a name for the new folder.";
        QTest::newRow("separator") << "a/b"
                                   << "A folder cannot be named \"a/b\".";
        QTest::newRow("parent") << ".."
                                << "A folder cannot be named \"..\".";
        QTest::newRow("exists") << "Big Film"
                                << "It exists already.";
    }
    void newFolderRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        UiTestEnvironment env;
        const QString projects = env.path(QStringLiteral("Projects"));
        QDir().mkpath(projects + QStringLiteral("/Big Film"));
        env.settings.WriteSetting(kWorkingDirectory, projects);
        env.services.typedTexts = {typed};
        Form1 form(env.context);
        FrmBrowse chooser(form);
        QTest::mouseClick(chooser.BtnNewFolder, Qt::LeftButton);
        // Files and folders are both listed, so anything created under Projects by a refused name
        // would show up beside Big Film.
        QCOMPARE(QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Big Film")});
        // Cancelling is a decision and not an error, so it stays silent; the other rows get one
        // message, made of the parent folder, a line break and the reason.
        if (reason.isEmpty()) {
            QVERIFY(env.services.messages.isEmpty());
        } else {
            QCOMPARE(env.services.messages.size(), 1);
            QCOMPARE(env.services.messages[0].text,
                     QStringLiteral("The new folder could not be made in ") + projects +
                         QLatin1Char('\n') + reason);
            QCOMPARE(env.services.messages[0].title, QStringLiteral("Error !"));
        }
        // After a refusal the highlight is still on Projects, so the user can try another name in
        // the same place.
        QCOMPARE(chooser.Dir1->highlightedPath(), projects);
    }

    void directoryListOpensSubfoldersAndParents()
    {
        UiTestEnvironment env;
        QDir().mkpath(env.path(QStringLiteral("Projects/Big Film")));
        env.settings.WriteSetting(kWorkingDirectory, env.path(QStringLiteral("Projects")));
        Form1 form(env.context);
        FrmBrowse chooser(form);

        // Emits the activation signal directly, because whether one click or two activates an item
        // depends on the platform's style. QCOMPARE returns from the lambda alone; the slot then
        // goes on to its own path comparison.
        const auto activate = [&chooser](const QString& name) {
            const auto found = chooser.Dir1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            Q_EMIT chooser.Dir1->itemActivated(found.first(), 0);
            // Lets anything the list has posted to the event loop run before the path is compared.
            QCoreApplication::processEvents();
        };
        activate(QStringLiteral("Big Film"));
        QCOMPARE(chooser.Dir1->path(), env.path(QStringLiteral("Projects/Big Film")));
        // The parent must still be listed as an entry after its subfolder was opened, since that
        // entry is the way back up.
        activate(QStringLiteral("Projects"));
        QCOMPARE(chooser.Dir1->path(), env.path(QStringLiteral("Projects")));
    }

    void cancelChangesNothing()
    {
        UiTestEnvironment env;
        QDir().mkpath(env.path(QStringLiteral("Elsewhere")));
        // The stored value need not name a directory the chooser can open: the box and the setting
        // must keep this exact text after Cancel.
        env.settings.WriteSetting(kWorkingDirectory, QStringLiteral("/before"));
        Form1 form(env.context);
        FrmBrowse chooser(form);
        // Moves the list twice first, so there is a real change for Cancel to discard.
        QVERIFY(chooser.Dir1->setPath(env.path(QStringLiteral("Elsewhere"))));
        QVERIFY(chooser.Dir1->setPath(QStringLiteral("/")));
        QTest::mouseClick(chooser.BtnCancel, Qt::LeftButton);
        QCOMPARE(controls(form).TxtWorkDirectory->text(), QStringLiteral("/before"));
        QCOMPARE(storedDirectory(env), QStringLiteral("/before"));
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
    }

    void unreadyDriveRetriesThenLandsOnTheSystemVolume()
    {
        UiTestEnvironment env;
        // Two volumes are offered, and the floppy is also listed as unready, so selecting it fails
        // at each attempt.
        env.services.volumes = {{QStringLiteral("/"), QStringLiteral("system")},
                                {QStringLiteral("/media/floppy"), QStringLiteral("floppy")}};
        env.services.unreadyVolumes = {QStringLiteral("/media/floppy")};
        // Taken in order: the first failure is answered with Retry, the second with Cancel.
        env.services.answers = {MessageAnswer::Retry, MessageAnswer::Cancel};
        Form1 form(env.context);
        FrmBrowse chooser(form);
        // Changing the index runs the whole exchange inside this call, so the results can be
        // compared directly afterwards.
        chooser.Drive1->setCurrentIndex(chooser.Drive1->findData(QStringLiteral("/media/floppy")));

        // Two messages for one selection: the first attempt fails and asks, Retry makes a second
        // attempt that fails and asks again, and Cancel ends it.
        QCOMPARE(env.services.messages.size(), 2);
        for (const auto& message : env.services.messages) {
            QCOMPARE(message.text, QStringLiteral("The drive is not ready"));
            QCOMPARE(message.title, QStringLiteral("Error !"));
            QCOMPARE(message.icon, quarvel::ui::MessageIcon::Critical);
            QCOMPARE(message.buttons, quarvel::ui::MessageButtons::RetryCancel);
        }
        // The two queued answers must have been enough; a question beyond them would be recorded
        // here.
        QVERIFY(env.services.unexpectedQuestions.isEmpty());
        // Cancel must move both controls, or the drive box would name the floppy while the list
        // showed the root.
        QCOMPARE(chooser.Drive1->currentData().toString(), QStringLiteral("/"));
        QCOMPARE(chooser.Dir1->path(), QStringLiteral("/"));
    }
};

QTEST_MAIN(FrmBrowseTest)
#include "FrmBrowseTest.moc"
