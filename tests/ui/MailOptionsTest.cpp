/*
 * Drives the mail options, the logon dialog and the address book, mostly against a local SMTP
 * server, and checks what is asked, shown, stored and signed on. A test plays the user by queuing
 * profiles in env.services.logonAnswers, with nullopt for Cancel; the questions and message boxes
 * that follow are recorded in the same object and read back from there. Answers must be queued
 * before the step that asks, which may be the building of Form1 itself. Other tests build the
 * dialogs directly and work their boxes and buttons.
 */
#include "mail/MailSession.h"
#include "settings/MailProfileStore.h"
#include "settings/SettingsStore.h"
#include "tests/mail/SmtpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/UiTestEnvironment.h"
#include "transfer/CertificateFile.h"
#include "ui/windows/AddressBookDialog.h"
#include "ui/windows/EmailOptionsTab.h"
#include "ui/windows/Form1.h"
#include "ui/windows/FrmOptions.h"
#include "ui/windows/MailLogonDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

using quarvel::mail::MailProfile;
using quarvel::test::SmtpTestServer;
using quarvel::test::TempDir;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::EmailOptionsTab;
using quarvel::ui::Form1;

namespace {

const std::string kUser = "alice";
// The passwords in these tests share the word "horse", so one search for it shows whether any of
// them leaked into the settings file, a reason or a box.
const std::string kPassword = "correct horse";

QString stored(const UiTestEnvironment& env, const char* key)
{
    // The fallback text tells a key that was never written from one that holds an empty value.
    return env.settings.ReadSetting(QLatin1String(key), "(absent)");
}

void click(QAbstractButton* button)
{
    // A mouse event makes a check box toggle and emit clicked() as it does for a user;
    // setChecked() would not emit clicked().
    QTest::mouseClick(button, Qt::LeftButton);
}

// A real aiosmtpd with STARTTLS and AUTH over TLS, and the profile that
// signs on to it.
struct MailServer
{
    MailServer()
    {
        // The certificate has to be made before the server starts, since the server is given the
        // paths of cert.pem and key.pem in this folder.
        SmtpTestServer::makeCertificate(folder.path());
        server = std::make_unique<SmtpTestServer>(std::vector<std::string>{
            "--cert", folder.file("cert.pem"), "--key", folder.file("key.pem"), "--user", kUser,
            "--password", kPassword});
    }
    MailProfile profile(const std::string& password = kPassword) const
    {
        MailProfile result;
        result.server = "127.0.0.1";
        result.port = server->port();
        result.user = kUser;
        result.password = password;
        result.from = "alice@example.org";
        // The server's own certificate serves as the CA file. Without it the sign-on is refused as
        // not trusted, which the certificate rows further down rely on.
        result.caFile = folder.file("cert.pem");
        return result;
    }
    // The profile as the user stores it with "Remember password".
    MailProfile remembered() const
    {
        MailProfile result = profile();
        result.rememberPassword = true;
        return result;
    }

    // Declared before the server so that it is destroyed after it: the files stay in place as long
    // as the server that was given them.
    TempDir folder;
    std::unique_ptr<SmtpTestServer> server;
};

EmailOptionsTab& emailTab(Form1& form)
{
    // Fetches the tab anew on each call instead of keeping a pointer, since a test may close the
    // dialog between two uses.
    return *form.optionsDialog().emailOptionsTab;
}

} // namespace

class MailOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpSignsOnAndStoresTheProfile()
    {
        MailServer mail;
        UiTestEnvironment env;
        // This setting makes the building of Form1 sign on, so both it and the answer must be in
        // place before the form exists. Nothing is stored yet, hence the one question.
        env.settings.WriteSetting(QStringLiteral("SliceToEmail"), QStringLiteral("1"));
        env.services.logonAnswers.push_back(mail.profile());
        Form1 form(env.context);
        QCOMPARE(env.services.logonQuestions.size(), 1);
        // An id of 0 means that no session is open; the tests below use it in this sense too.
        QVERIFY(env.context.mailSession.sessionId() != 0);
        QVERIFY(emailTab(form).chkEnableSliceToEmail->isChecked());
        QVERIFY(env.services.messages.isEmpty());
        const MailProfile kept = quarvel::settings::loadMailProfile(env.settings).value;
        QCOMPARE(kept.server, std::string("127.0.0.1"));
        QCOMPARE(kept.port, mail.server->port());
        QVERIFY(kept.password.empty()); // not asked to remember it

        // A new dialog with the session open signs on no second time.
        click(form.optionsDialog().btnCancel);
        QVERIFY(emailTab(form).chkEnableSliceToEmail->isChecked());
        QCOMPARE(env.services.logonQuestions.size(), 1);

        // The box is ticked here, so this click clears it, which ends the session.
        click(emailTab(form).chkEnableSliceToEmail);
        QCOMPARE(env.context.mailSession.sessionId(), 0);
    }

    void rememberedPasswordSignsOnWithoutAsking()
    {
        MailServer mail;
        UiTestEnvironment env;
        const MailProfile remembered = mail.remembered();
        // The result reads as true on failure, hence the negation here and wherever a profile is
        // saved as preparation.
        QVERIFY(!quarvel::settings::saveMailProfile(env.settings, remembered));
        QFile ini(env.settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Searches the raw file rather than the loaded profile, because loading gives the password
        // back in clear and could not show how it is stored.
        QVERIFY(!ini.readAll().contains("horse"));
        Form1 form(env.context);
        // No answer is queued: the sign-on has to succeed with the stored profile alone.
        click(emailTab(form).chkEnableSliceToEmail);
        QVERIFY(env.services.logonQuestions.isEmpty());
        QVERIFY(env.context.mailSession.sessionId() != 0);
    }

    // A stored profile that the server refuses, or that cannot reach it,
    // opens the logon with the reason, at start-up and when the box is
    // ticked; what the user corrects there signs on and is stored.
    void refusedStoredProfileAsksWithTheReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("atStartUp");
        QTest::addColumn<QString>("reason");
        // Two moments times three faults give six rows, such as "server gone, when ticked".
        for (const bool atStartUp : {true, false}) {
            const char* when = atStartUp ? ", at start-up" : ", when ticked";
            QTest::addRow("password changed on the server%s", when)
                << "password" << atStartUp << "535 ";
            QTest::addRow("certificate not trusted%s", when)
                << "certificate" << atStartUp << "is not trusted";
            QTest::addRow("server gone%s", when) << "port" << atStartUp << "refused the connection";
        }
    }
    void refusedStoredProfileAsksWithTheReason()
    {
        QFETCH(QString, fault);
        QFETCH(bool, atStartUp);
        QFETCH(QString, reason);
        MailServer mail;
        UiTestEnvironment env;
        // The corrected profile asks for its password to be remembered, so the comparison at the
        // end can cover every field, the password included.
        const MailProfile corrected = mail.remembered();
        MailProfile broken = corrected;
        // Each fault spoils one field of a working profile: a password the server does not know,
        // no CA file to vouch for its certificate, or a port where nothing listens.
        if (fault == QStringLiteral("password"))
            broken.password = "old horse";
        else if (fault == QStringLiteral("certificate"))
            broken.caFile.clear();
        else
            broken.port = quarvel::test::closedLoopbackPort();
        QVERIFY(!quarvel::settings::saveMailProfile(env.settings, broken));
        // With "0" the building of the form signs on nothing, so the click below is the first
        // attempt.
        env.settings.WriteSetting(QStringLiteral("SliceToEmail"),
                                  QLatin1String(atStartUp ? "1" : "0"));
        env.services.logonAnswers.push_back(corrected);
        Form1 form(env.context);
        if (!atStartUp)
            click(emailTab(form).chkEnableSliceToEmail);

        // Just one question: the stored profile was tried unasked, and the corrected one then
        // signed on at once.
        QCOMPARE(env.services.logonQuestions.size(), 1);
        const auto& question = env.services.logonQuestions[0];
        // The logon opens on the profile as it was stored, fault included, so that the user
        // changes only what is wrong.
        QVERIFY(question.profile == broken);
        QVERIFY2(question.request.reason.contains(reason), qPrintable(question.request.reason));
        QVERIFY(!question.request.reason.contains(QLatin1String("horse")));
        QVERIFY(env.context.mailSession.sessionId() != 0);
        QVERIFY(emailTab(form).chkEnableSliceToEmail->isChecked());
        QVERIFY(env.services.messages.isEmpty());
        QVERIFY(env.services.unexpectedQuestions.isEmpty());
        QVERIFY(quarvel::settings::loadMailProfile(env.settings).value == corrected);
    }

    // The logon the user filled in is stored before the server answers: a
    // refusal loses nothing of it, and the logon asks again with the reason.
    // Its Cancel then gives the error box of a cancelled logon.
    void typedDetailsSurviveAFailedSignOn_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("password remembered") << true;
        QTest::newRow("password not remembered") << false;
    }
    void typedDetailsSurviveAFailedSignOn()
    {
        QFETCH(bool, remember);
        MailServer mail;
        UiTestEnvironment env;
        // Only the password is wrong for the server. The other changed fields are there to show
        // that nothing typed is lost.
        MailProfile typed = mail.profile("wrong horse");
        typed.security = quarvel::mail::MailSecurity::StartTls;
        typed.from = "alice@example.net";
        typed.rememberPassword = remember;
        // The first answer is refused by the server and leads to a second question, which the
        // nullopt cancels.
        env.services.logonAnswers = {typed, std::nullopt};
        Form1 form(env.context);
        click(emailTab(form).chkEnableSliceToEmail);

        QCOMPARE(env.services.logonQuestions.size(), 2);
        const auto& again = env.services.logonQuestions[1];
        // The second question carries the typed password even in the row where it is not to be
        // remembered; only the stored copy, checked at the end, lacks it.
        QVERIFY(again.profile == typed);
        // The reason keeps the server's reply at its start and the program's own number at its
        // end.
        QVERIFY2(again.request.reason.startsWith(QStringLiteral("535 ")) &&
                     again.request.reason.endsWith(QStringLiteral(" 32003")),
                 qPrintable(again.request.reason));
        QVERIFY(!again.request.reason.contains(QLatin1String("horse")));

        QCOMPARE(env.services.messages.size(), 1);
        QCOMPARE(env.services.messages[0].title, QStringLiteral("An Error Has Occurred"));
        QVERIFY(env.services.messages[0].text.endsWith(QStringLiteral(" 32001")));
        // The box keeps its tick although no session is open, while the setting behind it is not
        // written.
        QVERIFY(emailTab(form).chkEnableSliceToEmail->isChecked());
        QCOMPARE(env.context.mailSession.sessionId(), 0);
        QCOMPARE(stored(env, "SliceToEmail"), QStringLiteral("(absent)"));

        // What storage should hold: the profile as typed, without its password unless the user
        // asked to remember it.
        MailProfile kept = typed;
        if (!remember)
            kept.password.clear();
        QVERIFY(quarvel::settings::loadMailProfile(env.settings).value == kept);
    }

    void garbageMailProfileLoadsDefaults_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("security");
        QTest::addColumn<int>("expectedPort");
        // A port that is no number or lies outside 1 to 65535 gives way to the default of the
        // security in force: 587 for starttls, 465 for tls. The unknown word "ssl3" counts as
        // StartTls and so leads to 587. A valid port such as 2525 is kept.
        QTest::newRow("port 0") << "0"
                                << "starttls" << 587;
        QTest::newRow("port 70000, tls") << "70000"
                                         << "tls" << 465;
        QTest::newRow("letters, unknown word") << "smtp"
                                               << "ssl3" << 587;
        QTest::newRow("kept") << "2525"
                              << "none" << 2525;
    }
    void garbageMailProfileLoadsDefaults()
    {
        QFETCH(QString, port);
        QFETCH(QString, security);
        QFETCH(int, expectedPort);
        UiTestEnvironment env;
        env.settings.writeInGroup(QStringLiteral("Mail"), QStringLiteral("Port"), port);
        env.settings.writeInGroup(QStringLiteral("Mail"), QStringLiteral("Security"), security);
        const MailProfile profile = quarvel::settings::loadMailProfile(env.settings).value;
        QCOMPARE(profile.port, expectedPort);
        if (security == QStringLiteral("ssl3"))
            QCOMPARE(profile.security, quarvel::mail::MailSecurity::StartTls);
    }

    void unreadableStoredValueIsSaidAndTheLogonShowsTheDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("security word") << "Security"
                                       << "bogus";
        // This value does not even fit a 32-bit int, unlike the 70000 of the test above.
        QTest::newRow("port out of range") << "Port"
                                           << "99999999999";
    }
    void unreadableStoredValueIsSaidAndTheLogonShowsTheDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        MailServer mail;
        UiTestEnvironment env;
        const MailProfile remembered = mail.remembered();
        QVERIFY(!quarvel::settings::saveMailProfile(env.settings, remembered));
        // Writes past saveMailProfile to spoil one value of a profile that would otherwise sign on
        // without a question, as the remembered one does above.
        env.settings.writeInGroup(QStringLiteral("Mail"), key, value);
        Form1 form(env.context);
        env.services.logonAnswers.push_back(std::nullopt);
        click(emailTab(form).chkEnableSliceToEmail);
        QVERIFY(!env.services.messages.isEmpty());
        const QString said = env.services.messages[0].text;
        // The first message must name the key, the value in quotes and the settings file, so that
        // the user can find the bad entry.
        QVERIFY2(said.contains(key) && said.contains(QLatin1Char('"') + value + QLatin1Char('"')),
                 qPrintable(said));
        QVERIFY2(said.contains(env.settingsFile()), qPrintable(said));
        // Asked instead of signing on with a silent stand-in.
        QCOMPARE(env.services.logonQuestions.size(), 1);
        // The logon shows the default in place of the unreadable value, here 587 for the port and
        // StartTls for the security.
        if (key == QStringLiteral("Port"))
            QCOMPARE(env.services.logonQuestions[0].profile.port, 587);
        else
            QVERIFY(env.services.logonQuestions[0].profile.security ==
                    quarvel::mail::MailSecurity::StartTls);
        // The logon was cancelled, and the profile with its defaults was not used to sign on
        // behind the user's back.
        QCOMPARE(env.context.mailSession.sessionId(), 0);
    }

    void cancelledLogonAfterTickingShowsTheError()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        // No SliceToEmail is stored, so the form was built without a question and this answer is
        // left for the click.
        env.services.logonAnswers.push_back(std::nullopt);
        click(emailTab(form).chkEnableSliceToEmail);
        QCOMPARE(env.services.messages.size(), 1);
        QCOMPARE(env.services.messages[0].title, QStringLiteral("An Error Has Occurred"));
        QVERIFY(env.services.messages[0].text.endsWith(QStringLiteral(" 32001")));
        QCOMPARE(env.services.messages[0].icon, quarvel::ui::MessageIcon::Critical);
        QVERIFY(emailTab(form).chkEnableSliceToEmail->isChecked());
        QCOMPARE(env.context.mailSession.sessionId(), 0);
        QCOMPARE(stored(env, "SliceToEmail"), QStringLiteral("(absent)"));

        // Clearing it with no session open does nothing.
        click(emailTab(form).chkEnableSliceToEmail);
        // Still the one message from before: the box was left ticked, so this click clears it and
        // must neither ask nor complain.
        QCOMPARE(env.services.messages.size(), 1);
        QVERIFY(env.services.unexpectedQuestions.isEmpty());
    }

    void otherFailuresAreShownInTheLogon()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        MailProfile nowhere;
        // A name with a space is no usable host, so the sign-on fails without any server running.
        nowhere.server = "bad host";
        nowhere.user = kUser;
        nowhere.password = kPassword;
        // As in the test of the refused password, the failure brings the logon back with its
        // reason and the nullopt then ends it.
        env.services.logonAnswers = {nowhere, std::nullopt};
        click(emailTab(form).chkEnableSliceToEmail);
        QCOMPARE(env.services.logonQuestions.size(), 2);
        const QString reason = env.services.logonQuestions[1].request.reason;
        QVERIFY2(reason.contains(QLatin1String("bad host")) &&
                     reason.endsWith(QStringLiteral(" 32002")),
                 qPrintable(reason));
        QVERIFY(!reason.contains(QLatin1String("horse")));
        QVERIFY(emailTab(form).chkEnableSliceToEmail->isChecked());
    }

    void addressBookSignsOnFirstAndChangesNoBox()
    {
        MailServer mail;
        UiTestEnvironment env;
        Form1 form(env.context);
        EmailOptionsTab& tab = emailTab(form);
        // Set in the box but not saved, so the checks at the end can tell both a changed box and
        // an unwanted write to the settings.
        tab.txtEmailAddress->setText(QStringLiteral("bob@example.org"));

        env.services.logonAnswers.push_back(std::nullopt); // cancelled: nothing shown
        click(tab.btnAddressBook);
        QVERIFY(env.services.messages.isEmpty());
        // Without a session the address book does not open, and unlike ticking the box, cancelling
        // here gives no error message.
        QVERIFY(env.services.addressBooksShown.isEmpty());

        env.services.logonAnswers.push_back(mail.profile());
        click(tab.btnAddressBook);
        QVERIFY(env.context.mailSession.sessionId() != 0);
        QCOMPARE(env.services.addressBooksShown,
                 QStringList{env.context.userDataFolder + QStringLiteral("/addressbook.vcf")});
        QVERIFY(!tab.chkEnableSliceToEmail->isChecked()); // the session stays open anyway
        QCOMPARE(tab.txtEmailAddress->text(), QStringLiteral("bob@example.org"));
        QCOMPARE(stored(env, "EmailAddress"), QStringLiteral("(absent)"));
    }

    // Without a session the account dialog opens on the stored profile, and
    // its Save writes the group "Mail", the password sealed; nothing signs on.
    void mailAccountShowsAndSavesTheStoredProfile()
    {
        MailServer mail;
        UiTestEnvironment env;
        const MailProfile remembered = mail.remembered();
        QVERIFY(!quarvel::settings::saveMailProfile(env.settings, remembered));
        Form1 form(env.context);
        // The copy keeps rememberPassword set, so the new password is stored too and the
        // comparison below covers it.
        MailProfile changed = remembered;
        changed.from = "alice@example.net";
        changed.password = "new horse";
        changed.caFile = mail.folder.file("other.pem");
        env.services.logonAnswers.push_back(changed);
        click(emailTab(form).btnMailAccount);

        QCOMPARE(env.services.logonQuestions.size(), 1);
        const auto& question = env.services.logonQuestions[0];
        QVERIFY(question.request.purpose == quarvel::ui::MailLogonPurpose::EditAccount);
        QVERIFY(question.request.reason.isEmpty());
        QVERIFY(question.profile == remembered);
        QCOMPARE(env.context.mailSession.sessionId(), 0);
        QVERIFY(quarvel::settings::loadMailProfile(env.settings).value == changed);
        QFile ini(env.settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // One search covers both the old and the new password, since the file must show neither in
        // clear.
        QVERIFY(!ini.readAll().contains("horse"));
    }

    // Signed on with a password given for this run alone: the account keeps
    // it without storing it, and changed details sign the session on anew,
    // unchanged ones do not.
    void mailAccountWhileSignedOnSignsOnAnew()
    {
        MailServer mail;
        UiTestEnvironment env;
        Form1 form(env.context);
        // This profile does not ask to remember its password, so after signing on only the open
        // session knows it.
        env.services.logonAnswers.push_back(mail.profile());
        click(emailTab(form).chkEnableSliceToEmail);
        const auto firstSession = env.context.mailSession.sessionId();
        QVERIFY(firstSession != 0);

        MailProfile changed = mail.profile();
        changed.from = "alice@example.net";
        // The same answer twice, one for each click on the account button: the first differs from
        // the session's profile, the second no longer does.
        env.services.logonAnswers = {changed, changed};
        click(emailTab(form).btnMailAccount);
        QCOMPARE(env.services.logonQuestions.size(), 2);
        // Storage holds no password at this point, so the one offered here can only come from the
        // session.
        QCOMPARE(env.services.logonQuestions[1].profile.password, kPassword);
        const auto secondSession = env.context.mailSession.sessionId();
        // A new id shows that the session was really signed on again and not merely given new
        // details.
        QVERIFY(secondSession != 0 && secondSession != firstSession);
        QCOMPARE(env.context.mailSession.profile().from, changed.from);
        const MailProfile kept = quarvel::settings::loadMailProfile(env.settings).value;
        QCOMPARE(kept.from, changed.from);
        QVERIFY(kept.password.empty());

        click(emailTab(form).btnMailAccount);
        // Saving the same details again leaves the id as it was.
        QCOMPARE(env.context.mailSession.sessionId(), secondSession);
        QVERIFY(env.services.messages.isEmpty());
    }

    // A known password never enters a box of the dialog; it stays until a
    // new one is typed, and Test signs on with it.
    void logonDialogKeepsThePasswordOutOfItsBoxes()
    {
        MailServer mail;
        const MailProfile known = mail.remembered();
        const QString reason = QStringLiteral("535 5.7.8 Authentication failed 32003");
        quarvel::ui::MailLogonDialog dialog(
            known,
            [&](const MailProfile& tried) { return quarvel::mail::MailSession().signOn(tried); },
            {quarvel::ui::MailLogonPurpose::EditAccount, reason}, nullptr);
        QCOMPARE(dialog.lblResult->text(), reason);
        QCOMPARE(dialog.btnAccept->text(), QStringLiteral("Save"));
        // Goes through all line edits, not just txtPassword, and their placeholders too, since a
        // hint could show the password as well.
        for (const QLineEdit* box : dialog.findChildren<QLineEdit*>()) {
            QVERIFY(!box->text().contains(QLatin1String("horse")));
            QVERIFY(!box->placeholderText().contains(QLatin1String("horse")));
        }
        QVERIFY(dialog.txtPassword->text().isEmpty());
        // The hint tells the user that a password is known although the box is empty.
        QVERIFY(!dialog.txtPassword->placeholderText().isEmpty());
        QCOMPARE(dialog.txtCaFile->text().toStdString(), known.caFile);
        // With the box empty, profile() still hands back the known password; this is what lets
        // Test below succeed before anything is typed.
        QVERIFY(dialog.profile() == known);

        click(dialog.btnTest);
        QCOMPARE(dialog.lblResult->text(), QStringLiteral("The logon worked."));
        QTest::keyClicks(dialog.txtPassword, QStringLiteral("new horse"));
        QCOMPARE(dialog.profile().password, std::string("new horse"));
    }

    // Saving the account reads its certificate file as signing on will:
    // one that cannot be used is named and nothing is saved.
    void accountSaveRefusesAnUnusableCaFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("too large") << "large";
    }
    void accountSaveRefusesAnUnusableCaFile()
    {
        QFETCH(QString, kind);
        TempDir folder;
        const std::string path = folder.file("ca.pem");
        if (kind == QStringLiteral("fifo"))
            QCOMPARE(mkfifo(path.c_str(), 0600), 0);
        else if (kind == QStringLiteral("large")) {
            // resize_file needs an existing file, so an empty one is created first. It then grows
            // to one byte past the limit, the smallest size that must be refused.
            std::ofstream created(path);
            created.close();
            std::filesystem::resize_file(
                path, static_cast<std::uintmax_t>(quarvel::transfer::kLargestCertificateFile) + 1);
        }
        MailProfile profile;
        profile.caFile = path;
        // The sign-on function does nothing and returns a default Status, so the CA file is all
        // that can hold up the save.
        quarvel::ui::MailLogonDialog dialog(
            profile, [](const MailProfile&) { return quarvel::core::Status(); },
            {quarvel::ui::MailLogonPurpose::EditAccount, QString()}, nullptr);
        click(dialog.btnAccept);
        // result() is Rejected from the start, so this shows only that the dialog was not
        // accepted; the path in lblResult shows that the refusal took place.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY2(dialog.lblResult->text().contains(QString::fromStdString(path)),
                 qPrintable(dialog.lblResult->text()));

        // An empty path names no file to read, and the dialog must still be usable after the
        // refusal, so the same button now saves.
        dialog.txtCaFile->clear();
        click(dialog.btnAccept);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void logonDialogFocusAndTest()
    {
        MailServer mail;
        MailProfile partial = mail.profile();
        // Everything but the password is filled in, which is why the focus is expected in that
        // box.
        partial.password.clear();
        quarvel::ui::MailLogonDialog dialog(
            partial,
            [&](const MailProfile& tried) { return quarvel::mail::MailSession().signOn(tried); },
            {}, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Mail Logon"));
        QVERIFY(dialog.btnAccept->isDefault());
        dialog.show();
        // Focus needs a window that is really on the screen, so the check has to wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.txtPassword);
        QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);

        dialog.txtPassword->setText(QStringLiteral("wrong horse"));
        click(dialog.btnTest);
        QVERIFY(dialog.lblResult->text().endsWith(QStringLiteral("32003")));
        dialog.txtPassword->setText(QString::fromStdString(kPassword));
        click(dialog.btnTest);
        QCOMPARE(dialog.lblResult->text(), QStringLiteral("The logon worked."));
        // Test only reports: after a success the dialog stays open, and profile() returns the
        // password typed last.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.profile().password, kPassword);
    }

    void addressBookDialogEditsTheFile()
    {
        UiTestEnvironment env;
        const QString book = env.path(QStringLiteral("data/addressbook.vcf"));
        {
            // The inner block ends this dialog before the second one is built, so what the second
            // shows can only have come from the file.
            quarvel::ui::AddressBookDialog dialog(book, env.services, nullptr);
            QCOMPARE(dialog.lstContacts->count(), 0);
            QVERIFY(!QFile::exists(book)); // opening writes nothing
            dialog.txtName->setText(QStringLiteral("Bob Stone"));
            dialog.txtAddress->setText(QStringLiteral("not an address"));
            click(dialog.btnAdd);
            // A text that is no address brings one message and still creates no file.
            QCOMPARE(env.services.messages.size(), 1);
            QVERIFY(!QFile::exists(book));
            dialog.txtAddress->setText(QStringLiteral("bob@example.org"));
            click(dialog.btnAdd);
            // Change works on the selected contact, so the row is selected first. The new name is
            // typed after that, because selecting may fill the boxes.
            dialog.lstContacts->setCurrentRow(0);
            dialog.txtName->setText(QStringLiteral("Robert Stone"));
            click(dialog.btnChange);
            QCOMPARE(dialog.lstContacts->item(0)->text(),
                     QStringLiteral("Robert Stone <bob@example.org>"));

            // Queued for the file chooser that Import opens; it has to be there before the click.
            env.services.chosenFiles.push_back(QStringLiteral(QUARVEL_MAIL_TEST_DATA) +
                                               QStringLiteral("/legacy-2.1.vcf"));
            click(dialog.btnImport);
            // The list held one contact, so two cards came in from the file, while the message
            // counts seven left out.
            QCOMPARE(dialog.lstContacts->count(), 3);
            QVERIFY(env.services.messages.last().text.contains(QStringLiteral("left out: 7.")));
        }
        quarvel::ui::AddressBookDialog again(book, env.services, nullptr);
        // Three contacts again, so both the changed one and the imported ones had reached the file
        // without a separate save.
        QCOMPARE(again.lstContacts->count(), 3);
        again.lstContacts->setCurrentRow(0);
        click(again.btnRemove);
        QCOMPARE(again.lstContacts->count(), 2);
    }
};

QTEST_MAIN(MailOptionsTest)
#include "MailOptionsTest.moc"
