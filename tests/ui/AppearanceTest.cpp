/*
 * Tests how the main window takes its colours and background picture from the options dialog and
 * the stored settings. Each test builds a UiTestEnvironment first and a Form1 on top of it, queues
 * the answers of the file or colour chooser, clicks the dialog's buttons, and then reads the
 * widgets and the settings. Settings written before the form is built play the part of an earlier
 * session, and a second form on the same environment plays a restart.
 */
#include "settings/SettingsStore.h"
#include "tests/support/qt/Form1Controls.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/appearance/ColourBox.h"
#include "ui/appearance/ColourNumber.h"
#include "ui/windows/Form1.h"
#include "ui/windows/FrmOptions.h"
#include "ui/windows/SettingsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using quarvel::test::controls;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::Form1;
using quarvel::ui::frmOptions;
using quarvel::ui::SettingsTab;

namespace {

// The fallback text "(absent)" tells a key that was never written from one stored as empty.
QString stored(const UiTestEnvironment& env, const char* key)
{
    return env.settings.ReadSetting(QLatin1String(key), "(absent)");
}

// A small picture file; the size tells pictures apart.
QString writePicture(const UiTestEnvironment& env, const QString& name, int width)
{
    const QString path = env.path(name);
    // Makes the folders on the way, so a name may hold a path such as "pictures/Sunset.bmp".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The format is named outright, so the file is a BMP whatever its name ends in.
    image.save(path, "BMP");
    return path;
}

// A FIFO and a sparse file far larger than any picture, in the skins folder.
void makeNonPictureFiles(const UiTestEnvironment& env)
{
    QDir().mkpath(env.path(QStringLiteral("program/skins")));
    // A failing QVERIFY returns from this helper only; the test is marked failed but its caller
    // runs on.
    QVERIFY(::mkfifo(QFile::encodeName(env.path(QStringLiteral("program/skins/pipe.bmp"))), 0600) ==
            0);
    QFile huge(env.path(QStringLiteral("program/skins/huge.bmp")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // 65 MiB by length alone, without writing any data.
    QVERIFY(huge.resize(qint64{65} << 20));
}

// Asks the form each time instead of keeping the tab, because a closed dialog is deleted and the
// next call gets a fresh one.
SettingsTab& settingsTab(Form1& form)
{
    return *form.optionsDialog().settingsTab;
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks a picture with "Skin", ticks "Resize" and confirms with Ok.
void pickPictureAndConfirm(UiTestEnvironment& env, Form1& form, const QString& picture)
{
    // The answer must be queued before the click, which asks for the file at once; with an empty
    // queue the choice would count as cancelled.
    env.services.chosenFiles.push_back(picture);
    click(settingsTab(form).btnSkin);
    settingsTab(form).chkFitSkin->setChecked(true);
    // Ok applies and stores the choices and closes the dialog, so references to its widgets must
    // not be kept past this call.
    click(form.optionsDialog().btnOk);
}

QList<QLabel*> labels(const Form1& form)
{
    return {controls(form).Label1, controls(form).Label2, controls(form).Label3,
            controls(form).Label4, controls(form).Label5, controls(form).XLoopLabel};
}

QList<QPushButton*> buttons(const Form1& form)
{
    return {controls(form).btnAbout,
            controls(form).BtnBrowse,
            controls(form).BtnBrowse2,
            controls(form).BtnCancel,
            controls(form).btnOptions,
            controls(form).btnSelectFile,
            controls(form).btnSetWorkingDirectory,
            controls(form).btnSlicefile,
            controls(form).btnSplicefile};
}

// Reads each widget's own palette, so a single label or button left out of the colouring shows. A
// failed comparison returns from here, not from the calling test.
void verifyColours(const Form1& form, const QColor& text, const QColor& button)
{
    for (const QLabel* label : labels(form))
        QCOMPARE(label->palette().color(QPalette::WindowText), text);
    for (const QPushButton* each : buttons(form))
        QCOMPARE(each->palette().color(QPalette::Button), button);
}

// Taken from the application palette at run time, as the face colour depends on the desktop's
// style.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

class AppearanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The numbers hold blue, green and red from the high byte down: 0xFF8000 is blue 255, green
    // 128 and red 0. Reading them as the usual RRGGBB would swap red and blue.
    void colourNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("black") << 0 << QColor(Qt::black);
        QTest::newRow("red in the low byte") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("blue in the high byte") << 0xFF8000 << QColor(0, 128, 255);
    }
    void colourNumbers()
    {
        QFETCH(int, number);
        QFETCH(QColor, colour);
        // Checks both directions, so a number must survive the round trip unchanged.
        QCOMPARE(quarvel::ui::colourFromNumber(number), colour);
        QCOMPARE(quarvel::ui::numberFromColour(colour), number);
    }

    void buttonFaceFollowsTheDesktop()
    {
        // Pinned because this number is written to the settings file; another value would no
        // longer match files already stored.
        QCOMPARE(quarvel::ui::kButtonFace, -2147483633);
        QCOMPARE(quarvel::ui::colourFromNumber(quarvel::ui::kButtonFace), buttonFace());
    }

    void dialogShape()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        frmOptions& dialog = form.optionsDialog();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
        QCOMPARE(dialog.SSTab1->count(), 3);
        QCOMPARE(dialog.SSTab1->tabText(0), QStringLiteral("Settings"));
        QCOMPARE(dialog.SSTab1->tabText(1), QStringLiteral("Email Options"));
        QCOMPARE(dialog.SSTab1->tabText(2), QStringLiteral("FTP Options"));
        QCOMPARE(dialog.SSTab1->currentIndex(), 0);
        QCOMPARE(dialog.btnSkinHere->toolTip(), QStringLiteral("Reset"));
        // Return therefore drops the changes, which the last test relies on to close the dialog.
        QVERIFY(dialog.btnCancel->isDefault());
        QCOMPARE(dialog.settingsTab->chkFitSkin->text(), QStringLiteral("Resize"));
        QCOMPARE(dialog.settingsTab->btnButtonTextColour->text(), QStringLiteral("Btn colour"));
    }

    // With no settings stored, the window has black text, the desktop's button colour and no
    // picture, and the dialog's previews agree with it.
    void firstStart()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        QVERIFY(controls(form).Image1->pixmap().isNull());
        verifyColours(form, Qt::black, buttonFace());
        QVERIFY(!settingsTab(form).chkFitSkin->isChecked());
        QCOMPARE(settingsTab(form).Picture1->colourNumber(), quarvel::ui::kButtonFace);
        QCOMPARE(settingsTab(form).Picture2->colourNumber(), 0);
    }

    void cancelledColourDialogKeepsThePreview()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        // An invalid colour makes the scripted chooser cancel; the question count proves that it
        // was opened at all.
        env.services.chosenColours.push_back(QColor());
        click(settingsTab(form).btnFontColour);
        QCOMPARE(env.services.colourQuestions, 1);
        QCOMPARE(settingsTab(form).Picture2->colourNumber(), 0);
    }

    void chosenColourThenCancelChangesNothing()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        env.services.chosenColours.push_back(Qt::red);
        click(settingsTab(form).btnFontColour);
        // Pure red is 255 because red sits in the low byte. The preview changes at once, before
        // anything is applied.
        QCOMPARE(settingsTab(form).Picture2->colourNumber(), 0x0000FF);
        click(form.optionsDialog().btnCancel);

        verifyColours(form, Qt::black, buttonFace());
        // Cancel must leave the key unwritten, not write the old colour back.
        QCOMPARE(stored(env, "FontColour"), QStringLiteral("(absent)"));
        QCOMPARE(settingsTab(form).Picture2->colourNumber(), 0); // a fresh dialog
    }

    void applyColoursAndStores_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("button");
        QTest::addColumn<QString>("fontColour");
        QTest::addColumn<QString>("buttonColour");
        // QColor(0, 128, 255) is stored as 0xFF8000, which is 16744448 in decimal.
        QTest::newRow("chosen") << false << QColor(Qt::red) << QColor(0, 128, 255) << "255"
                                << "16744448";
        // Reset stores the button face number itself and not the colour it stands for now, so the
        // buttons go on following the desktop.
        QTest::newRow("reset") << true << QColor(Qt::black) << buttonFace() << "0"
                               << "-2147483633";
    }
    void applyColoursAndStores()
    {
        QFETCH(bool, reset);
        QFETCH(QColor, text);
        QFETCH(QColor, button);
        QFETCH(QString, fontColour);
        QFETCH(QString, buttonColour);
        UiTestEnvironment env;
        // Starts from a stored green, 0x00FF00, so both rows have to change the font colour and
        // neither passes by doing nothing.
        env.settings.WriteSetting(QStringLiteral("FontColour"), QStringLiteral("65280"));
        Form1 form(env.context);
        // Used up in click order: the first colour goes to the font, the second to the buttons.
        env.services.chosenColours = {Qt::red, QColor(0, 128, 255)};
        click(settingsTab(form).btnFontColour);
        click(settingsTab(form).btnButtonTextColour);
        // Reset comes after both choices and has to override them.
        if (reset)
            click(form.optionsDialog().btnSkinHere);
        click(form.optionsDialog().btnApply);

        verifyColours(form, text, button);
        QCOMPARE(stored(env, "FontColour"), fontColour);
        QCOMPARE(stored(env, "ButtonColour"), buttonColour);
        QCOMPARE(stored(env, "StretchSkin"), QStringLiteral("False"));
        // Reset writes an empty Skin, while choosing colours alone must not create the key.
        QCOMPARE(stored(env, "Skin"), reset ? QString() : QStringLiteral("(absent)"));
    }

    void storedColoursComeBackAtStart()
    {
        UiTestEnvironment env;
        // Written before the form is built, since it is the form's start that is tested.
        env.settings.WriteSetting(QStringLiteral("FontColour"), QStringLiteral("255"));
        env.settings.WriteSetting(QStringLiteral("ButtonColour"), QStringLiteral("16744448"));
        Form1 form(env.context);
        verifyColours(form, Qt::red, QColor(0, 128, 255));
    }

    void pickedPictureIsCopiedAndStored()
    {
        UiTestEnvironment env;
        // The capital extension must survive the copy, as the expected path below keeps it.
        const QString picture = writePicture(env, QStringLiteral("pictures/Sunset.BMP"), 40);
        {
            // The block ends the first form before the restart, so the second can only know what
            // was stored.
            Form1 form(env.context);
            pickPictureAndConfirm(env, form, picture);

            // The setting names the copy in the skins folder, not the picked file, so the skin
            // does not depend on the original staying in place.
            const QString copy = form.skinsFolder() + QStringLiteral("/Sunset.BMP");
            QCOMPARE(stored(env, "Skin"), copy);
            QCOMPARE(stored(env, "StretchSkin"), QStringLiteral("True"));
            // The width shows that the copy holds the picked picture.
            QCOMPARE(QImage(copy).width(), 40);
            QVERIFY(!controls(form).Image1->pixmap().isNull());
            QVERIFY(controls(form).Image1->hasScaledContents());
            // The picture label has to cover the whole client area for a resized skin to fill the
            // window.
            QCOMPARE(controls(form).Image1->geometry(), form.rect());
            // The form still remembers the original path, unlike the setting.
            QCOMPARE(form.chosenSkinFile(), picture);
            QCOMPARE(form.commonDialogFolder(), form.skinsFolder());
            QCOMPARE(env.services.fileQuestions.size(), 1);
            const auto& question = env.services.fileQuestions.first();
            QCOMPARE(question.title, QStringLiteral("Select graphics file to apply as a skin"));
            QCOMPARE(question.filter,
                     QStringLiteral("All files (*);;Bitmap files (*.bmp);;Jpeg files (*.jpg);;"
                                    "Graphics Interchange Format (*.gif)"));
            QCOMPARE(question.initialFolder, form.skinsFolder());
        }
        Form1 restarted(env.context);
        QCOMPARE(controls(restarted).Image1->pixmap().width(), 40);
        QVERIFY(controls(restarted).Image1->hasScaledContents());
        QVERIFY(settingsTab(restarted).chkFitSkin->isChecked());
    }

    // The two widths tell the files apart. The window shows the picked picture, 40 wide, while the
    // one already in the folder stays 60 wide and its path is stored. No existing skin is
    // overwritten.
    void nameClashInSkinsFolderSkipsTheCopy()
    {
        UiTestEnvironment env;
        const QString already = writePicture(env, QStringLiteral("program/skins/Sunset.bmp"), 60);
        const QString picture = writePicture(env, QStringLiteral("pictures/Sunset.bmp"), 40);
        Form1 form(env.context);
        pickPictureAndConfirm(env, form, picture);
        QCOMPARE(controls(form).Image1->pixmap().width(), 40);
        QCOMPARE(QImage(already).width(), 60);
        QCOMPARE(stored(env, "Skin"), already);
    }

    void pictureThatCannotBeCopiedKeepsTheStoredSkin()
    {
        UiTestEnvironment env;
        // A directory with the picture's name stands where the copy would go, so the copy fails
        // whatever the user's rights are.
        QDir().mkpath(env.path(QStringLiteral("program/skins/Sunset.bmp")));
        env.settings.WriteSetting(QStringLiteral("Skin"), QStringLiteral("/before.bmp"));
        const QString picture = writePicture(env, QStringLiteral("pictures/Sunset.bmp"), 40);
        Form1 form(env.context);
        pickPictureAndConfirm(env, form, picture);
        // A failed copy must not replace the stored skin with a path that holds no picture; the
        // user gets a single warning instead.
        QCOMPARE(stored(env, "Skin"), QStringLiteral("/before.bmp"));
        QCOMPARE(env.services.messages.size(), 1);
        QCOMPARE(env.services.messages.first().title, QStringLiteral("Skin"));
        QCOMPARE(env.services.messages.first().icon, quarvel::ui::MessageIcon::Exclamation);
    }

    // The name ends in .bmp but the content is text, so the content decides. Such a file is passed
    // over without a message, unlike the files out of bounds in the next test.
    void nonPictureLeavesThePreview()
    {
        UiTestEnvironment env;
        QFile text(env.path(QStringLiteral("notes.bmp")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        Form1 form(env.context);
        env.services.chosenFiles.push_back(text.fileName());
        click(settingsTab(form).btnSkin);
        QVERIFY(settingsTab(form).Image1->pixmap().isNull());
        QVERIFY(form.chosenSkinFile().isEmpty());
        QVERIFY(env.services.messages.isEmpty());
    }

    // Neither waits on the file nor reads it into memory.
    void pictureFileOutOfBoundsIsRefusedByName_data()
    {
        // Both files come from makeNonPictureFiles: one would block a plain open, the other is 65
        // MiB long.
        QTest::addColumn<QString>("picture");
        QTest::newRow("a FIFO") << "program/skins/pipe.bmp";
        QTest::newRow("too large") << "program/skins/huge.bmp";
    }
    void pictureFileOutOfBoundsIsRefusedByName()
    {
        QFETCH(QString, picture);
        UiTestEnvironment env;
        makeNonPictureFiles(env);
        Form1 form(env.context);
        env.services.chosenFiles.push_back(env.path(picture));
        click(settingsTab(form).btnSkin);
        QVERIFY(settingsTab(form).Image1->pixmap().isNull());
        QVERIFY(form.chosenSkinFile().isEmpty());
        QCOMPARE(env.services.messages.size(), 1);
        QCOMPARE(env.services.messages.first().title, QStringLiteral("Skin"));
        // The message has to contain the full path, so the user knows which file was refused.
        QVERIFY(env.services.messages.first().text.contains(env.path(picture)));
    }

    // The first Ok stores a picture, so the reset has something to remove. The dialog used for the
    // reset is a new one, as Ok closed the first.
    void resetThenOkStoresNoPicture()
    {
        UiTestEnvironment env;
        const QString picture = writePicture(env, QStringLiteral("pictures/Sunset.bmp"), 40);
        {
            Form1 form(env.context);
            pickPictureAndConfirm(env, form, picture);
            QVERIFY(!stored(env, "Skin").isEmpty());

            click(form.optionsDialog().btnSkinHere);
            click(form.optionsDialog().btnOk);
            QVERIFY(controls(form).Image1->pixmap().isNull());
            QCOMPARE(stored(env, "Skin"), QString());

            // Applying once more catches a form that still remembers the picked file and would
            // store it again.
            click(form.optionsDialog().btnApply); // the earlier pick stays away
            QCOMPARE(stored(env, "Skin"), QString());
        }
        Form1 restarted(env.context);
        QVERIFY(controls(restarted).Image1->pixmap().isNull());
    }

    // Each row is a stored path that yields no picture: a folder, a text file, a missing file, a
    // FIFO and a file that is too large.
    void unloadableStoredSkinStartsWithoutPicture_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::newRow("the skins folder") << "program/skins/";
        QTest::newRow("not a picture") << "program/skins/notes.txt";
        QTest::newRow("missing") << "program/skins/gone.bmp";
        QTest::newRow("a FIFO") << "program/skins/pipe.bmp";
        QTest::newRow("too large") << "program/skins/huge.bmp";
    }
    void unloadableStoredSkinStartsWithoutPicture()
    {
        QFETCH(QString, skin);
        UiTestEnvironment env;
        QDir().mkpath(env.path(QStringLiteral("program/skins")));
        QFile text(env.path(QStringLiteral("program/skins/notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // Makes both files for every row, though just two rows point at them.
        makeNonPictureFiles(env);
        env.settings.WriteSetting(QStringLiteral("Skin"), env.path(skin));
        Form1 form(env.context);
        QVERIFY(controls(form).Image1->pixmap().isNull());
        // At start a bad skin is skipped in silence, even the FIFO and the large file, which do
        // bring a message when they are picked in the dialog.
        QVERIFY(env.services.messages.isEmpty());
    }

    void optionsButtonShowsTheDialogModalAndEndsItOnClose()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        QPointer<frmOptions> shown;
        // The click below does not return until the modal dialog closes, so the checks are queued
        // first and run inside the dialog's own event loop.
        QTimer::singleShot(0, &form, [&] {
            shown = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            // Escape must not close the dialog; it ends only through one of its buttons.
            QTest::keyClick(shown, Qt::Key_Escape); // answered by no button
            QVERIFY(shown->isVisible());
            // Return presses the default button. Without this step the click below would never
            // return.
            QTest::keyClick(shown, Qt::Key_Return); // Cancel
        });
        // Fetched before the click to show that the button opens the dialog the form already had;
        // afterwards it is compared as an address and never followed.
        const frmOptions* hidden = &form.optionsDialog();
        click(controls(form).btnOptions);
        QCOMPARE(shown.data(), hidden);
        // Deferred deletion waits for an event loop, and none runs here, so the delete events are
        // sent by hand. The pointer comparison above has to come first, because the QPointer turns
        // null when the dialog goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown.isNull());
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AppearanceTest)
#include "AppearanceTest.moc"
