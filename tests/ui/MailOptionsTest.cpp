#include "mail/MailSession.h"
#include "settings/MailProfileStore.h"
#include "settings/SettingsStore.h"
#include "tests/mail/SmtpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/UiTestEnvironment.h"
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

#include <memory>

using quarvel::mail::MailProfile;
using quarvel::test::SmtpTestServer;
using quarvel::test::TempDir;
using quarvel::test::UiTestEnvironment;
using quarvel::ui::EmailOptionsTab;
using quarvel::ui::Form1;

namespace {

const std::string kUser = "alice";
const std::string kPassword = "correct horse";

QString stored(const UiTestEnvironment& env, const char* key)
{
    return env.settings.ReadSetting(QLatin1String(key), "(absent)");
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A real aiosmtpd with STARTTLS and AUTH over TLS, and the profile that
// signs on to it.
struct MailServer
{
    MailServer()
    {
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
        result.caFile = folder.file("cert.pem");
        return result;
    }

    TempDir folder;
    std::unique_ptr<SmtpTestServer> server;
};

EmailOptionsTab& emailTab(Form1& form)
{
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
        env.settings.WriteSetting(QStringLiteral("SliceToEmail"), QStringLiteral("1"));
        env.services.logonAnswers.push_back(mail.profile());
        Form1 form(env.context);
        QCOMPARE(env.services.logonQuestions.size(), 1);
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

        click(emailTab(form).chkEnableSliceToEmail);
        QCOMPARE(env.context.mailSession.sessionId(), 0);
    }

    void rememberedPasswordSignsOnWithoutAsking()
    {
        MailServer mail;
        UiTestEnvironment env;
        MailProfile remembered = mail.profile();
        remembered.rememberPassword = true;
        QVERIFY(!quarvel::settings::saveMailProfile(env.settings, remembered));
        QFile ini(env.settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("horse"));
        Form1 form(env.context);
        click(emailTab(form).chkEnableSliceToEmail);
        QVERIFY(env.services.logonQuestions.isEmpty());
        QVERIFY(env.context.mailSession.sessionId() != 0);
    }

    void refusedLogonAtStartUpClearsTheBoxSilently()
    {
        MailServer mail;
        UiTestEnvironment env;
        env.settings.WriteSetting(QStringLiteral("SliceToEmail"), QStringLiteral("1"));
        env.services.logonAnswers.push_back(mail.profile("wrong horse"));
        Form1 form(env.context);
        QCOMPARE(env.context.mailSession.sessionId(), 0);
        QVERIFY(!emailTab(form).chkEnableSliceToEmail->isChecked());
        QCOMPARE(stored(env, "SliceToEmail"), QStringLiteral("0"));
        QVERIFY(env.services.messages.isEmpty());
        QVERIFY(quarvel::settings::loadMailProfile(env.settings)
                    .value.server.empty()); // nothing stored
    }

    void garbageMailProfileLoadsDefaults_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("security");
        QTest::addColumn<int>("expectedPort");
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
        QTest::newRow("port out of range") << "Port"
                                           << "99999999999";
    }
    void unreadableStoredValueIsSaidAndTheLogonShowsTheDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        MailServer mail;
        UiTestEnvironment env;
        MailProfile remembered = mail.profile();
        remembered.rememberPassword = true;
        QVERIFY(!quarvel::settings::saveMailProfile(env.settings, remembered));
        env.settings.writeInGroup(QStringLiteral("Mail"), key, value);
        Form1 form(env.context);
        env.services.logonAnswers.push_back(std::nullopt);
        click(emailTab(form).chkEnableSliceToEmail);
        QVERIFY(!env.services.messages.isEmpty());
        const QString said = env.services.messages[0].text;
        QVERIFY2(said.contains(key) && said.contains(QLatin1Char('"') + value + QLatin1Char('"')),
                 qPrintable(said));
        QVERIFY2(said.contains(env.settingsFile()), qPrintable(said));
        // Asked instead of signing on with a silent stand-in.
        QCOMPARE(env.services.logonQuestions.size(), 1);
        if (key == QStringLiteral("Port"))
            QCOMPARE(env.services.logonQuestions[0].port, 587);
        else
            QVERIFY(env.services.logonQuestions[0].security ==
                    quarvel::mail::MailSecurity::StartTls);
        QCOMPARE(env.context.mailSession.sessionId(), 0);
    }

    void cancelledLogonAfterTickingShowsTheError()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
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
        QCOMPARE(env.services.messages.size(), 1);
        QVERIFY(env.services.unexpectedQuestions.isEmpty());
    }

    void otherFailuresShowTheirNumber()
    {
        UiTestEnvironment env;
        Form1 form(env.context);
        MailProfile nowhere;
        nowhere.server = "bad host";
        nowhere.user = kUser;
        nowhere.password = kPassword;
        env.services.logonAnswers.push_back(nowhere);
        click(emailTab(form).chkEnableSliceToEmail);
        QCOMPARE(env.services.messages.size(), 1);
        QVERIFY(env.services.messages[0].text.endsWith(QStringLiteral(" 32002")));
        QVERIFY(!env.services.messages[0].text.contains(QLatin1String("horse")));
        QVERIFY(emailTab(form).chkEnableSliceToEmail->isChecked());
    }

    void addressBookSignsOnFirstAndChangesNoBox()
    {
        MailServer mail;
        UiTestEnvironment env;
        Form1 form(env.context);
        EmailOptionsTab& tab = emailTab(form);
        tab.txtEmailAddress->setText(QStringLiteral("bob@example.org"));

        env.services.logonAnswers.push_back(std::nullopt); // cancelled: nothing shown
        click(tab.btnAddressBook);
        QVERIFY(env.services.messages.isEmpty());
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

    void logonDialogFocusAndTest()
    {
        MailServer mail;
        MailProfile partial = mail.profile();
        partial.password.clear();
        quarvel::ui::MailLogonDialog dialog(
            partial,
            [&](const MailProfile& tried) { return quarvel::mail::MailSession().signOn(tried); },
            nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Mail Logon"));
        QVERIFY(dialog.btnSignOn->isDefault());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.txtPassword);
        QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);

        dialog.txtPassword->setText(QStringLiteral("wrong horse"));
        click(dialog.btnTest);
        QVERIFY(dialog.lblResult->text().endsWith(QStringLiteral("32003")));
        dialog.txtPassword->setText(QString::fromStdString(kPassword));
        click(dialog.btnTest);
        QCOMPARE(dialog.lblResult->text(), QStringLiteral("The logon worked."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.profile().password, kPassword);
    }

    void addressBookDialogEditsTheFile()
    {
        UiTestEnvironment env;
        const QString book = env.path(QStringLiteral("data/addressbook.vcf"));
        {
            quarvel::ui::AddressBookDialog dialog(book, env.services, nullptr);
            QCOMPARE(dialog.lstContacts->count(), 0);
            QVERIFY(!QFile::exists(book)); // opening writes nothing
            dialog.txtName->setText(QStringLiteral("Bob Stone"));
            dialog.txtAddress->setText(QStringLiteral("not an address"));
            click(dialog.btnAdd);
            QCOMPARE(env.services.messages.size(), 1);
            QVERIFY(!QFile::exists(book));
            dialog.txtAddress->setText(QStringLiteral("bob@example.org"));
            click(dialog.btnAdd);
            dialog.lstContacts->setCurrentRow(0);
            dialog.txtName->setText(QStringLiteral("Robert Stone"));
            click(dialog.btnChange);
            QCOMPARE(dialog.lstContacts->item(0)->text(),
                     QStringLiteral("Robert Stone <bob@example.org>"));

            env.services.chosenFiles.push_back(QStringLiteral(QUARVEL_MAIL_TEST_DATA) +
                                               QStringLiteral("/legacy-2.1.vcf"));
            click(dialog.btnImport);
            QCOMPARE(dialog.lstContacts->count(), 3);
            QVERIFY(env.services.messages.last().text.contains(QStringLiteral("left out: 7.")));
        }
        quarvel::ui::AddressBookDialog again(book, env.services, nullptr);
        QCOMPARE(again.lstContacts->count(), 3);
        again.lstContacts->setCurrentRow(0);
        click(again.btnRemove);
        QCOMPARE(again.lstContacts->count(), 2);
    }
};

QTEST_MAIN(MailOptionsTest)
#include "MailOptionsTest.moc"
