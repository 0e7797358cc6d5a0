/*
 * Tests the options dialog through a real Form1: settings are put in the store, the dialog is
 * loaded from them, controls are changed, and OK or Apply writes them back. The slots then compare
 * the control states, the stored words and the messages recorded by env.services. Loading happens
 * when the form and its dialog are built, so whatever a slot wants loaded must be stored before
 * its Dialog is created. One environment can outlive several Dialog objects, which is how a
 * restart of the program is imitated.
 */
#include "ui/windows/FrmOptions.h"
#include "settings/ContactDetails.h"
#include "settings/SettingsStore.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "ui/windows/EmailOptionsTab.h"
#include "ui/windows/Form1.h"
#include "ui/windows/FtpOptionsTab.h"
#include "ui/windows/KitChoiceBox.h"
#include "ui/windows/RecoveryChoiceBox.h"
#include "ui/windows/SettingsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

using quarvel::test::UiTestEnvironment;
using quarvel::ui::EmailOptionsTab;
using quarvel::ui::Form1;
using quarvel::ui::frmOptions;
using quarvel::ui::FtpOptionsTab;

namespace {

// Returned by stored() for a key that is not there, which keeps "never written" apart from
// "written as empty". Comparing with QString() thus also proves that the key exists.
const QString kAbsent = QStringLiteral("(absent)");

// Reads through the store and not from the file, so a password saved sealed comes back as plain
// text.
QString stored(const UiTestEnvironment& env, const QString& key)
{
    return env.settings.ReadSetting(key, kAbsent);
}

void store(UiTestEnvironment& env, const QString& key, const QString& value)
{
    env.settings.WriteSetting(key, value);
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A main window over env, with its hidden options dialog loaded.
struct Dialog
{
    // The form reads its settings from env, so env must outlive this object; the slots ensure that
    // by declaring env first.
    explicit Dialog(UiTestEnvironment& env) : form(std::make_unique<Form1>(env.context)) {}
    // The tests edit a tab through one call and press OK through another, so repeated calls must
    // lead to the same dialog.
    frmOptions& options() { return form->optionsDialog(); }
    EmailOptionsTab& email() { return *options().emailOptionsTab; }
    FtpOptionsTab& ftp() { return *options().ftpOptionsTab; }

    // Owns the form, so the references handed out above end with this struct. Closing a scope
    // around it therefore takes down the whole window before the next one loads.
    std::unique_ptr<Form1> form;
};

// Has one %1, filled with "hostname" or "UserID" as spelled in the ftpChecks rows.
QString messageText(const QString& missing)
{
    return QStringLiteral("Slice to FTP is enabled, but you have not specified a %1 !\n\n"
                          "Slice to FTP will now be disabled")
        .arg(missing);
}

} // namespace

class FrmOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsOfTheTwoTabs()
    {
        UiTestEnvironment env;
        Dialog dialog(env);
        EmailOptionsTab& email = dialog.email();
        FtpOptionsTab& ftp = dialog.ftp();
        QCOMPARE(email.lblEmailRecipient->text(), QStringLiteral("Email Recipient"));
        QCOMPARE(email.btnAddressBook->toolTip(), QStringLiteral("Open the address book"));
        QCOMPARE(email.chkEnableSliceToEmail->text(), QStringLiteral("Enable Slice to Email"));
        QCOMPARE(email.optShowFirstAndLast->toolTip(),
                 QStringLiteral("Show only the first & last emails before sending"));
        // family() gives the family that was asked for and not the one the system substitutes, so
        // Arial need not be installed here.
        QCOMPARE(email.txtEmailAddress->font().family(), QStringLiteral("Arial"));
        QCOMPARE(email.txtEmailAddress->font().pointSizeF(), 8.25);
        QCOMPARE(email.chkEmailImmediately->font().family(), QStringLiteral("Comic Sans MS"));
        QVERIFY(email.chkEmailImmediately->font().bold());
        QCOMPARE(ftp.txtFTPHost->toolTip(), QStringLiteral("Name or I.P. of the FTP server"));
        QCOMPARE(ftp.txtFTPHost->font().pointSizeF(), 9.75);
        QCOMPARE(ftp.chkSavePassword->toolTip(),
                 QStringLiteral("Save your password in the registry"));
        QCOMPARE(ftp.chkGenerateHTML->text(), QStringLiteral("Generate a Page of HTML links"));
        QCOMPARE(ftp.txtFTPPassword->echoMode(), QLineEdit::Password);
        // The interval is set in advance, but the timer must not run merely because the dialog was
        // loaded.
        QCOMPARE(dialog.options().TimerUpload->interval(), 2000);
        QVERIFY(!dialog.options().TimerUpload->isActive());
        // Every text box is a single line, so Enter reaches the dialog.
        QCOMPARE(email.txtAdditionalMessage->metaObject()->className(), "QLineEdit");
    }

    void emptyStoreDefaults()
    {
        UiTestEnvironment env;
        Dialog dialog(env);
        EmailOptionsTab& email = dialog.email();
        FtpOptionsTab& ftp = dialog.ftp();
        // With no host stored the box shows this word as ordinary text, and an OK without edits
        // then saves it like a typed host.
        QCOMPARE(ftp.txtFTPHost->text(), QStringLiteral("notstored"));
        QVERIFY(ftp.txtFTPUserID->text().isEmpty());
        QVERIFY(ftp.txtRemoteDirectory->text().isEmpty());
        QCOMPARE(ftp.txtFTPPassword->text(), QStringLiteral("FTP Password"));
        QCOMPARE(ftp.txtFTPPassword->echoMode(), QLineEdit::Password);
        QVERIFY(!ftp.chkGenerateHTML->isEnabled());
        QVERIFY(ftp.txtFTPHost->isEnabled());
        // The item's data holds the word that goes into the store, whatever text the user sees.
        QCOMPARE(ftp.cboFTPSecurity->currentData().toString(), QStringLiteral("tls"));
        // The dialog is never shown in this slot, so isVisible() would be false for every control.
        // isVisibleTo() asks whether the control would appear if its tab did.
        QVERIFY(ftp.cboFTPSecurity->isVisibleTo(&ftp));
        QVERIFY(!ftp.txtFTPHostKey->isVisibleTo(&ftp));
        QVERIFY(!ftp.lblClearTextWarning->isVisibleTo(&ftp));
        QVERIFY(email.txtEmailAddress->text().isEmpty());
        QVERIFY(email.txtAdditionalMessage->text().isEmpty());
        QVERIFY(email.chkEmailImmediately->isChecked());
        QVERIFY(!email.chkEnableSliceToEmail->isChecked());
        // The two "show" choices depend on chkEmailImmediately: while it is ticked, as by default,
        // they are disabled but still keep a selection.
        QVERIFY(!email.optShowAllEmails->isEnabled());
        QVERIFY(!email.optShowFirstAndLast->isEnabled());
        QVERIFY(email.optShowAllEmails->isChecked());
        QVERIFY(!email.optShowFirstAndLast->isChecked());
        QVERIFY(env.services.messages.isEmpty());
    }

    void okOnTheUntouchedDialog()
    {
        UiTestEnvironment env;
        Dialog dialog(env);
        click(dialog.options().btnOk);
        QCOMPARE(stored(env, QStringLiteral("FTPhost")), QStringLiteral("notstored"));
        // Must be present and empty: an absent key would come back as kAbsent, and the text shown
        // in the box must not be saved.
        QCOMPARE(stored(env, QStringLiteral("FTPpassword")), QString());
        QCOMPARE(stored(env, QStringLiteral("FTPsavepassword")), QStringLiteral("0"));
        QCOMPARE(stored(env, QStringLiteral("EmailImmediately")), QStringLiteral("1"));
        QCOMPARE(stored(env, QStringLiteral("SliceToEmail")), QStringLiteral("0"));
        // Radio buttons are stored as True or False, while check boxes are stored as 0 or 1.
        QCOMPARE(stored(env, QStringLiteral("ShowAllEmails")), QStringLiteral("True"));
        QCOMPARE(stored(env, QStringLiteral("ShowFirst&LastEmails")), QStringLiteral("False"));
        QCOMPARE(stored(env, QStringLiteral("FTPsecurity")), QStringLiteral("tls"));
        QVERIFY(env.services.messages.isEmpty());
    }

    // At most one separator, slash or backslash, is dropped from each end and none from the
    // middle. "//a//" thus becomes "/a/", and a lone "/" becomes empty because its single
    // character is taken once.
    void remoteDirectoryTrimming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("both ends") << "/pub/"
                                   << "pub";
        QTest::newRow("end") << "pub/"
                             << "pub";
        QTest::newRow("backslash") << "\\pub"
                                   << "pub";
        QTest::newRow("one from each end") << "//a//"
                                           << "/a/";
        QTest::newRow("lone backslash") << "\\"
                                        << "";
        QTest::newRow("lone slash") << "/"
                                    << "";
        QTest::newRow("inside kept") << "pub/chunks"
                                     << "pub/chunks";
    }
    void remoteDirectoryTrimming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        UiTestEnvironment env;
        Dialog dialog(env);
        dialog.ftp().txtRemoteDirectory->setText(typed);
        click(dialog.options().btnApply);
        // Apply puts the trimmed text back into the box too, so the screen and the store agree
        // while the dialog stays open.
        QCOMPARE(dialog.ftp().txtRemoteDirectory->text(), saved);
        QCOMPARE(stored(env, QStringLiteral("FTPremotedirectory")), saved);
    }

    // The host is checked before the user, and the first gap ends the check, so two empty boxes
    // give one message. Blanks count as a host: "  " passes the first check and the complaint is
    // about the UserID.
    void ftpChecks_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("missing");
        QTest::newRow("both empty: one message") << ""
                                                 << ""
                                                 << "FTP Hostname Missing"
                                                 << "hostname";
        QTest::newRow("user empty") << "ftp.example.org"
                                    << ""
                                    << "FTP UserID Missing"
                                    << "UserID";
        QTest::newRow("blanks are a host") << "  "
                                           << ""
                                           << "FTP UserID Missing"
                                           << "UserID";
    }
    void ftpChecks()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, title);
        QFETCH(QString, missing);
        UiTestEnvironment env;
        Dialog dialog(env);
        FtpOptionsTab& ftp = dialog.ftp();
        ftp.txtFTPHost->setText(host);
        ftp.txtFTPUserID->setText(user);
        // This click must come first: chkGenerateHTML is disabled until uploading is enabled, and
        // a disabled box ignores the mouse.
        click(ftp.chkEnableSliceToFTP);
        click(ftp.chkGenerateHTML);
        click(dialog.options().btnApply);

        QCOMPARE(env.services.messages.size(), 1);
        QCOMPARE(env.services.messages[0].title, title);
        QCOMPARE(env.services.messages[0].text, messageText(missing));
        QCOMPARE(env.services.messages[0].icon, quarvel::ui::MessageIcon::Exclamation);
        // The check turns the upload off in the dialog as well as in the store, which also
        // disables the box for the HTML page.
        QVERIFY(!ftp.chkEnableSliceToFTP->isChecked());
        QVERIFY(!ftp.chkGenerateHTML->isEnabled());
        QCOMPARE(stored(env, QStringLiteral("SliceToFTP")), QStringLiteral("0"));
        // The box is disabled but its tick is kept, so the choice returns when uploading is
        // enabled again.
        QCOMPARE(stored(env, QStringLiteral("HTMLlinks")), QStringLiteral("1"));
        // A failed check does not stop the saving: the host is stored as typed, even if it is
        // empty or blank.
        QCOMPARE(stored(env, QStringLiteral("FTPhost")), host);
    }

    // Goes through three windows over one store: the first saves a password, the second finds it
    // and turns saving off, the third finds none. Each of the first two is destroyed at the end of
    // its scope, so the values can have travelled through the store alone.
    void savePasswordDecidesWhatIsKept()
    {
        UiTestEnvironment env;
        {
            Dialog dialog(env);
            dialog.ftp().txtFTPPassword->setText(QStringLiteral("s3cret pass"));
            click(dialog.ftp().chkSavePassword);
            click(dialog.options().btnOk);
        }
        QCOMPARE(stored(env, QStringLiteral("FTPpassword")), QStringLiteral("s3cret pass"));
        // Reads the raw file, past the store, to prove that the password which stored() returns in
        // plain text is not written there in plain text.
        QFile ini(env.settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("s3cret"));
        {
            Dialog dialog(env);
            QCOMPARE(dialog.ftp().txtFTPPassword->text(), QStringLiteral("s3cret pass"));
            QVERIFY(dialog.ftp().chkSavePassword->isChecked());
            // The box was loaded ticked, so this click clears it, and OK must then empty the
            // stored password and not leave the old one.
            click(dialog.ftp().chkSavePassword);
            click(dialog.options().btnOk);
        }
        QCOMPARE(stored(env, QStringLiteral("FTPpassword")), QString());
        Dialog dialog(env);
        QCOMPARE(dialog.ftp().txtFTPPassword->text(), QStringLiteral("FTP Password"));
    }

    void storedAnonymousReplacesTheLogin()
    {
        UiTestEnvironment env;
        // A named user is stored next to the anonymous flag to show that the flag wins on load.
        store(env, QStringLiteral("FTPuserID"), QStringLiteral("alice"));
        store(env, QStringLiteral("FTPanonymous"), QStringLiteral("1"));
        store(env, QStringLiteral("FTPhost"), QStringLiteral("ftp://files.example.org"));
        // Without encryption a password of the user's own would bring up the clear-text warning,
        // so the warning check below depends on the login being anonymous.
        store(env, QStringLiteral("FTPsecurity"), QStringLiteral("none"));
        Dialog dialog(env);
        FtpOptionsTab& ftp = dialog.ftp();
        QCOMPARE(ftp.txtFTPUserID->text(), QStringLiteral("anonymous"));
        QCOMPARE(ftp.txtFTPPassword->text(),
                 QString::fromLatin1(quarvel::settings::kAnonymousFtpPassword));
        // The anonymous password is a fixed constant and not a secret, so it is shown readable;
        // clearing the box has to bring the masking back.
        QCOMPARE(ftp.txtFTPPassword->echoMode(), QLineEdit::Normal);
        // No password of the user's travels: no warning.
        QVERIFY(!ftp.lblClearTextWarning->isVisibleTo(&ftp));

        // Clears the tick. Both boxes become empty: alice is not brought back, and the anonymous
        // password does not stay behind as if it were the user's.
        click(ftp.chkAnonymousLogin);
        QVERIFY(ftp.txtFTPUserID->text().isEmpty());
        QVERIFY(ftp.txtFTPPassword->text().isEmpty());
        QCOMPARE(ftp.txtFTPPassword->echoMode(), QLineEdit::Password);
        // The login is the user's own again while the security is still "none", so the warning now
        // applies.
        QVERIFY(ftp.lblClearTextWarning->isVisibleTo(&ftp));
    }

    void connectionKindFollowsHostAndSecurity()
    {
        UiTestEnvironment env;
        Dialog dialog(env);
        FtpOptionsTab& ftp = dialog.ftp();
        ftp.txtFTPHost->setText(QStringLiteral("sftp://files.example.org:2222"));
        QVERIFY(ftp.txtFTPHostKey->isVisibleTo(&ftp));
        QVERIFY(!ftp.cboFTPSecurity->isVisibleTo(&ftp));
        ftp.txtFTPHostKey->setText(QStringLiteral("SHA256:abc"));
        // Without the prefix the tab returns to FTP. The key typed before stays in the hidden box,
        // and the Apply below still stores it.
        ftp.txtFTPHost->setText(QStringLiteral("files.example.org"));
        QVERIFY(!ftp.txtFTPHostKey->isVisibleTo(&ftp));
        ftp.cboFTPSecurity->setCurrentIndex(ftp.cboFTPSecurity->findData("tls-if-offered"));
        // Encryption that is used just when offered may end in a clear connection, so the warning
        // is shown for this choice too.
        QVERIFY(ftp.lblClearTextWarning->isVisibleTo(&ftp));
        ftp.txtFTPCaFile->setText(QStringLiteral("/etc/ssl/extra.pem"));
        click(dialog.options().btnApply);
        QCOMPARE(stored(env, QStringLiteral("FTPsecurity")), QStringLiteral("tls-if-offered"));
        QCOMPARE(stored(env, QStringLiteral("FTPhostkey")), QStringLiteral("SHA256:abc"));
        QCOMPARE(stored(env, QStringLiteral("FTPcafile")), QStringLiteral("/etc/ssl/extra.pem"));

        // A key the upload trusted meanwhile survives an Apply that did not
        // touch the box.
        store(env, QStringLiteral("FTPhostkey"), QStringLiteral("SHA256:fromUpload"));
        // The box still holds SHA256:abc, saved by the first Apply. Since it was not edited after
        // that, it must not overwrite the newer key in the store.
        click(dialog.options().btnApply);
        QCOMPARE(stored(env, QStringLiteral("FTPhostkey")), QStringLiteral("SHA256:fromUpload"));
    }

    void storedStatesLoad()
    {
        UiTestEnvironment env;
        // With immediate sending off, the two "show" choices become available, so their stored
        // states can be seen enabled.
        store(env, QStringLiteral("EmailImmediately"), QStringLiteral("0"));
        store(env, QStringLiteral("ShowAllEmails"), QStringLiteral("False"));
        store(env, QStringLiteral("ShowFirst&LastEmails"), QStringLiteral("True"));
        store(env, QStringLiteral("SliceToFTP"), QStringLiteral("1"));
        store(env, QStringLiteral("HTMLlinks"), QStringLiteral("1"));
        store(env, QStringLiteral("EmailAddress"), QStringLiteral("bob@example.org"));
        Dialog dialog(env);
        QVERIFY(dialog.email().optShowAllEmails->isEnabled());
        QVERIFY(dialog.email().optShowFirstAndLast->isChecked());
        QVERIFY(!dialog.email().optShowAllEmails->isChecked());
        QCOMPARE(dialog.email().txtEmailAddress->text(), QStringLiteral("bob@example.org"));
        QVERIFY(dialog.ftp().chkGenerateHTML->isEnabled());
        QVERIFY(dialog.ftp().chkGenerateHTML->isChecked());
        // Ticks the box again, which must disable the choices at once, without an Apply.
        click(dialog.email().chkEmailImmediately);
        QVERIFY(!dialog.email().optShowAllEmails->isEnabled());
    }

    // The Settings tab's small choices (the rebuild kit, the recovery
    // chunks): shown as stored (an unknown value as the default), stored on
    // Apply as the user left them.
    void settingsTabChoicesLoadAndSave_data()
    {
        // Each row goes through one full round: the word in the store, the text shown for it, the
        // text the user picks and the word saved. For "recovery 20" that is "20", "20 %", "none"
        // and "0".
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("storedWord");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("saved");
        QTest::newRow("kit absent") << "KitPrograms" << kAbsent << "both"
                                    << "Windows"
                                    << "windows";
        QTest::newRow("kit linux") << "KitPrograms"
                                   << "linux"
                                   << "Linux"
                                   << "Linux"
                                   << "linux";
        // Picks what is already shown, so the selection does not change; Apply must still replace
        // the unknown "mac" with "both".
        QTest::newRow("kit unknown word") << "KitPrograms"
                                          << "mac"
                                          << "both"
                                          << "both"
                                          << "both";
        QTest::newRow("recovery absent") << "RecoveryPercent" << kAbsent << "none"
                                         << "10 %"
                                         << "10";
        QTest::newRow("recovery 20") << "RecoveryPercent"
                                     << "20"
                                     << "20 %"
                                     << "none"
                                     << "0";
        // 15 is a number but not one of the offered choices, so it is shown as "none" and not
        // rounded to a neighbour.
        QTest::newRow("recovery not offered") << "RecoveryPercent"
                                              << "15"
                                              << "none"
                                              << "5 %"
                                              << "5";
    }
    void settingsTabChoicesLoadAndSave()
    {
        QFETCH(QString, key);
        QFETCH(QString, storedWord);
        QFETCH(QString, shown);
        QFETCH(QString, picked);
        QFETCH(QString, saved);
        UiTestEnvironment env;
        // For the rows marked kAbsent nothing is written, so the key really is absent when the
        // dialog loads.
        if (storedWord != kAbsent)
            store(env, key, storedWord);
        Dialog dialog(env);
        const quarvel::ui::SettingsTab& tab = *dialog.options().settingsTab;
        QComboBox* choice = key == QStringLiteral("KitPrograms") ? tab.kitChoice->cboKitPrograms
                                                                 : tab.recoveryChoice->cboRecovery;
        QCOMPARE(choice->currentText(), shown);
        // Loading must not correct the store: an unknown word or an absent key stays as it was
        // until the user applies.
        QCOMPARE(stored(env, key), storedWord);
        choice->setCurrentIndex(choice->findText(picked));
        click(dialog.options().btnApply);
        QCOMPARE(stored(env, key), saved);
    }

    // Each row damages one key and leaves the rest at their defaults, so one set of checks serves
    // them all. Numbers outside a check box's states, such as 70000 or -1, are treated like words
    // and give the default.
    void garbageLoadsDefaultsSilently_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("check box word") << "EmailImmediately"
                                        << "yes";
        QTest::newRow("check box number") << "SliceToFTP"
                                          << "70000";
        QTest::newRow("negative state") << "FTPanonymous"
                                        << "-1";
        QTest::newRow("save password word") << "FTPsavepassword"
                                            << "True";
        QTest::newRow("boolean") << "ShowAllEmails"
                                 << "maybe";
        QTest::newRow("security word") << "FTPsecurity"
                                       << "ssl3";
        QTest::newRow("password not opened") << "FTPpassword"
                                             << "sodium-secretbox:AAAA";
    }
    void garbageLoadsDefaultsSilently()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        UiTestEnvironment env;
        {
            // As found in the file: the store would protect what it writes.
            QSettings ini(env.settingsFile(), QSettings::IniFormat);
            // The store's keys lie in the group "Settings". The enclosing block matters too: ini
            // writes its changes out at the latest when it is destroyed, before the store is used
            // again.
            ini.setValue(QStringLiteral("Settings/") + key, value);
        }
        // Writing through the store also makes it read the file again.
        if (key == QStringLiteral("FTPpassword"))
            store(env, QStringLiteral("FTPsavepassword"), QStringLiteral("1"));
        else
            store(env, QStringLiteral("EmailAddress"), QString());
        Dialog dialog(env);
        EmailOptionsTab& email = dialog.email();
        FtpOptionsTab& ftp = dialog.ftp();
        // The defaults differ: immediate sending is on, while FTP upload and anonymous login are
        // off. The "yes" and the "70000" rows therefore fall back in opposite directions.
        QVERIFY(email.chkEmailImmediately->isChecked());
        QVERIFY(email.optShowAllEmails->isChecked());
        QVERIFY(!ftp.chkEnableSliceToFTP->isChecked());
        QVERIFY(!ftp.chkAnonymousLogin->isChecked());
        QCOMPARE(ftp.cboFTPSecurity->currentData().toString(), QStringLiteral("tls"));
        if (key == QStringLiteral("FTPpassword"))
            QCOMPARE(ftp.txtFTPPassword->text(), QStringLiteral("notstored"));
        else
            QVERIFY(!ftp.chkSavePassword->isChecked());
        // Not one of these rows may raise a message box, however bad the stored value is.
        QVERIFY(env.services.messages.isEmpty());
    }

    void unknownSecurityWordShowsTheDefaultAndSaysSo()
    {
        UiTestEnvironment env;
        // Written through the store, unlike the garbage rows, since a plain word needs no detour
        // through the file.
        store(env, QStringLiteral("FTPsecurity"), QStringLiteral("bogus"));
        Dialog dialog(env);
        FtpOptionsTab& ftp = dialog.ftp();
        QCOMPARE(ftp.cboFTPSecurity->currentData().toString(), QStringLiteral("tls"));
        // The problem is reported by a label in the tab and not by a message box, so opening the
        // options is never interrupted.
        QVERIFY(ftp.lblStoredValueProblem->isVisibleTo(&ftp));
        const QString said = ftp.lblStoredValueProblem->text();
        // The text has to quote the word found and name its key, so the user can find the entry;
        // on failure the whole text is printed.
        QVERIFY2(said.contains(QStringLiteral("\"bogus\"")) &&
                     said.contains(QStringLiteral("FTPsecurity")),
                 qPrintable(said));
        QVERIFY(ftp.lblStoredValueProblem->toolTip().startsWith(env.settingsFile()));
        QVERIFY(env.services.messages.isEmpty());

        // Saving writes the choice shown; the next load has nothing to say.
        click(dialog.options().btnApply);
        QCOMPARE(stored(env, QStringLiteral("FTPsecurity")), QStringLiteral("tls"));
        // A second window loads from the same store and finds "tls", so its label stays hidden.
        Dialog again(env);
        QVERIFY(!again.ftp().lblStoredValueProblem->isVisibleTo(&again.ftp()));
    }

    void damagedKeyFileWhileSaving_data()
    {
        QTest::addColumn<bool>("makeNewKey");
        QTest::newRow("new key made") << true;
        QTest::newRow("declined") << false;
    }
    void damagedKeyFileWhileSaving()
    {
        QFETCH(bool, makeNewKey);
        UiTestEnvironment env;
        // The result is true when something went wrong, hence the negation. The call also leaves
        // behind a key file and a sealed password, which the next steps need.
        QVERIFY(!env.settings.writeSecret(quarvel::settings::key::kFtpPassword,
                                          QStringLiteral("old secret")));
        QFile keyFile(env.keyFile());
        QVERIFY(keyFile.resize(16)); // cut short
        QFile ini(env.settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // A copy of the settings file with the old sealed password, taken before the dialog can
        // change anything.
        const QByteArray sealed = ini.readAll();

        Dialog dialog(env);
        FtpOptionsTab& ftp = dialog.ftp();
        ftp.chkSavePassword->setChecked(true);
        ftp.txtFTPPassword->setText(QStringLiteral("new secret"));
        // Queued after the dialog has loaded, for the one question that saving will ask about the
        // damaged key file.
        env.services.answers.push_back(makeNewKey ? quarvel::ui::MessageAnswer::Yes
                                                  : quarvel::ui::MessageAnswer::No);
        click(dialog.options().btnOk);

        // One message for the whole slot: the load above was silent although the sealed password
        // could not be opened, and OK asked once.
        QCOMPARE(env.services.messages.size(), 1);
        const auto& asked = env.services.messages[0];
        QVERIFY2(asked.text.contains(env.keyFile()), qPrintable(asked.text));
        // The number comes from the resize above, so the message has to report the real length of
        // the file.
        QVERIFY2(asked.text.contains(QStringLiteral("16 bytes")), qPrintable(asked.text));
        QCOMPARE(asked.buttons, quarvel::ui::MessageButtons::YesNo);
        QVERIFY(env.services.unexpectedQuestions.isEmpty());
        // The tick for saving is stored with either answer; the answer decides about the password
        // alone.
        QCOMPARE(stored(env, QStringLiteral("FTPsavepassword")), QStringLiteral("1"));
        if (makeNewKey) {
            QCOMPARE(stored(env, QStringLiteral("FTPpassword")), QStringLiteral("new secret"));
        } else {
            // Never an empty password in its place: the old sealed text stays.
            QVERIFY(stored(env, QStringLiteral("FTPpassword")) != QString());
            // Reads the raw entry, since without a usable key the store cannot open the sealed
            // text.
            QSettings raw(env.settingsFile(), QSettings::IniFormat);
            // The entry must occur as it stands in the earlier copy, which shows that declining
            // did not reseal or replace it.
            QVERIFY(sealed.contains(
                raw.value(QStringLiteral("Settings/FTPpassword")).toString().toLatin1()));
        }
    }

    // Enter in a text box must act as Cancel and not as OK, so a host typed just before it is
    // lost.
    void enterInATextBoxCancels()
    {
        UiTestEnvironment env;
        Dialog dialog(env);
        // A QPointer becomes null if the dialog is destroyed, so the checks after exec() also
        // notice that.
        QPointer<frmOptions> shown;
        // exec() blocks until the dialog closes, so the typing is queued first and runs once the
        // dialog's own event loop has started.
        QTimer::singleShot(0, dialog.form.get(), [&] {
            shown = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            shown->ftpOptionsTab->txtFTPHost->setText(QStringLiteral("typed.example.org"));
            QTest::keyClick(shown->ftpOptionsTab->txtFTPHost, Qt::Key_Return);
        });
        // Returns because the key press in the timer's function closes the dialog.
        dialog.options().exec();
        QVERIFY(shown);
        QVERIFY(!shown->isVisible());
        // Nothing was stored at all: an OK would have written the typed host, and even an
        // untouched dialog writes a host on OK.
        QCOMPARE(stored(env, QStringLiteral("FTPhost")), kAbsent);
    }
};

QTEST_MAIN(FrmOptionsTest)
#include "FrmOptionsTest.moc"
