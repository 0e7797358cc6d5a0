/*
 * Checks how SettingsStore keeps settings in an ini file and seals passwords with a key held in a
 * second file. Tests that touch files work in a temporary directory of their own, so no state
 * passes between them. Two ways of reading are covered: ReadSetting answers with text and falls
 * back to the caller's default, while read, readUploadSettings and loadMailProfile hand back a
 * problem beside the value. A second store on the same ini file, with the same or another key
 * file, shows what survives a restart or a change of key.
 */
#include "settings/SettingsStore.h"
#include "settings/MailProfileStore.h"
#include "settings/SettingValues.h"
#include "settings/UploadSettingsReader.h"
#include "tests/support/qt/UiTestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using quarvel::settings::SettingProblem;
using quarvel::settings::SettingsStore;
namespace key = quarvel::settings::key;

namespace {

// The problem a reading of a stored value brought back, as one text.
std::optional<SettingProblem> problemReading(const SettingsStore& store, const QString& key)
{
    // Port and Security are read by the mail profile, the other keys by the upload settings. A
    // data row with a further mail key needs its name added here, or the wrong reader would be
    // asked.
    if (key == QStringLiteral("Port") || key == QStringLiteral("Security"))
        return quarvel::settings::loadMailProfile(store).problem;
    return quarvel::settings::readUploadSettings(store).problem;
}

// A key file that is there but cannot serve, as a damaged disk or a copy
// from elsewhere leaves it.
void damageKeyFile(const QString& keyFile, qsizetype size)
{
    // Opening for writing does not create missing directories, so the store must have made the
    // key's directory before this is called. With size 0 the file is left in place but empty.
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(QByteArray(size, 'k')), qint64(size));
}

} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts group digits with commas, as in 1,457,664, so the locale is fixed before
    // the first test.
    void initTestCase() { quarvel::test::useUsLocale(); }

    void defaultsAreConvertedToText()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")),
                            dir.filePath(QStringLiteral("k")));
        QCOMPARE(store.ReadSetting(QStringLiteral("Last Sliced File"), ""), QString());
        QCOMPARE(store.ReadSetting(QStringLiteral("SliceToEmail"), 0), QStringLiteral("0"));
        // A boolean default comes back as the word "True" and a number as its plain digits without
        // grouping, the same forms that everyValueFormRoundTrips stores for a boolean and a
        // colour.
        QCOMPARE(store.ReadSetting(QStringLiteral("ShowAllEmails"), true), QStringLiteral("True"));
        QCOMPARE(store.ReadSetting(QStringLiteral("ButtonColour"), -2147483633),
                 QStringLiteral("-2147483633"));
        QVERIFY(!QFileInfo::exists(store.fileName())); // reading never writes
    }

    void everyValueFormRoundTrips_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain text") << "Working Directory"
                                    << "/home/Ann/My Slices";
        QTest::newRow("check box") << "SliceToFTP"
                                   << "1";
        QTest::newRow("boolean") << "StretchSkin"
                                 << "True";
        QTest::newRow("colour") << "ButtonColour"
                                << "-2147483633";
        QTest::newRow("slice size") << "Slice Size"
                                    << "1,457,664";
        QTest::newRow("ampersand key") << "ShowFirst&LastEmails"
                                       << "False";
        // A stored empty text is a value of its own and must not be taken for a missing one.
        QTest::newRow("empty text") << "EmailAddress"
                                    << "";
    }
    void everyValueFormRoundTrips()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("s.ini"));
        SettingsStore(ini, dir.filePath(QStringLiteral("k"))).WriteSetting(key, text);
        // A second store on the same file stands for the next start.
        const SettingsStore reopened(ini, dir.filePath(QStringLiteral("k")));
        // The default differs from every stored text, so a lost value cannot pass as a found one.
        QCOMPARE(reopened.ReadSetting(key, QStringLiteral("absent")), text);
    }

    void keysIgnoreCase()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")),
                            dir.filePath(QStringLiteral("k")));
        store.WriteSetting(QStringLiteral("Slice Size"), QStringLiteral("10,000"));
        store.WriteSetting(QStringLiteral("SLICE SIZE"), QStringLiteral("20,000"));
        QCOMPARE(store.ReadSetting(QStringLiteral("slice size"), ""), QStringLiteral("20,000"));
        QFile file(store.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The new value stands in the file once: the second write replaces the entry despite the
        // other spelling, rather than adding one beside it.
        QCOMPARE(file.readAll().count("20,000"), 1);
    }

    void passwordIsKeptProtected()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("config/s.ini"));
        const QString key = dir.filePath(QStringLiteral("data/password.key"));
        SettingsStore store(ini, key);
        store.WriteSetting(QStringLiteral("FTPpassword"), QStringLiteral("s3cret-Pa55"));
        // Read in another case than written: the password must be recognised as one whatever the
        // spelling, or the sealed text would come back.
        QCOMPARE(store.ReadSetting(QStringLiteral("ftppassword"), "notstored"),
                 QStringLiteral("s3cret-Pa55"));

        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("s3cret"));
        struct stat keyStatus
        {
        };
        QCOMPARE(::stat(QFile::encodeName(key).constData(), &keyStatus), 0);
        // The mask drops the file type bits and keeps the permissions; 0600 lets only the owner
        // read and write the key.
        QCOMPARE(keyStatus.st_mode & 07777u, 0600u);
        QVERIFY(QFileInfo(key).absolutePath() != QFileInfo(ini).absolutePath());

        // An emptied password is a stored value: it reads back as empty, not as the default.
        store.WriteSetting(QStringLiteral("FTPpassword"), QString());
        QCOMPARE(store.ReadSetting(QStringLiteral("FTPpassword"), "notstored"), QString());
    }

    void plainStoredPasswordIsTakenAsIs()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("s.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written by hand with no seal, and no key file exists, so the value must be returned
        // without the help of a key.
        file.write("[Settings]\nFTPpassword=hunter2\n");
        file.close();
        const SettingsStore store(ini, dir.filePath(QStringLiteral("k")));
        QCOMPARE(store.ReadSetting(QStringLiteral("FTPpassword"), ""), QStringLiteral("hunter2"));
    }

    void passwordOfAnotherKeyReadsAsDefault()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("s.ini"));
        SettingsStore(ini, dir.filePath(QStringLiteral("k1")))
            .WriteSetting(QStringLiteral("FTPpassword"), QStringLiteral("x"));
        // The key file k2 does not exist, so the value sealed under k1 cannot be opened.
        // ReadSetting gives no reason and returns the default; foreignKeyFileIsNamed covers the
        // reading that names the problem.
        const SettingsStore other(ini, dir.filePath(QStringLiteral("k2")));
        QCOMPARE(other.ReadSetting(QStringLiteral("FTPpassword"), "notstored"),
                 QStringLiteral("notstored"));
    }

    void damagedFileGivesDefaults()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("s.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x01\xff[Sett\nSlice Size=letters\n=\n[[[\n");
        file.close();
        const SettingsStore store(ini, dir.filePath(QStringLiteral("k")));
        // Holds whichever way the damaged line is read: "letters" is no number, so toNumber gives
        // its fallback 10000, and the default "10,000" converts to 10000 as well.
        QCOMPARE(quarvel::settings::toNumber(
                     store.ReadSetting(QStringLiteral("Slice Size"), "10,000"), 10000),
                 10000);
        QCOMPARE(store.ReadSetting(QStringLiteral("Working Directory"), "fallback"),
                 QStringLiteral("fallback"));
    }

    void conversions()
    {
        using namespace quarvel::ui;
        QCOMPARE(quarvel::settings::toNumber(QStringLiteral("1,457,664"), 0), 1457664);
        QCOMPARE(quarvel::settings::toNumber(QStringLiteral("2.5"), 0),
                 2); // halves to the even neighbour
        // Together with 2.5 this pins the rounding: cutting off would give 3 here, and rounding
        // halves up would give 3 for 2.5.
        QCOMPARE(quarvel::settings::toNumber(QStringLiteral("3.5"), 0), 4);
        QCOMPARE(quarvel::settings::toNumber(QStringLiteral("letters"), 7), 7);
        QCOMPARE(quarvel::settings::formatCount(10000), QStringLiteral("10,000"));
        QCOMPARE(quarvel::settings::formatCount(0), QString());
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("True"), false), true);
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("-1"), false), true);
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("0"), true), false);
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("maybe"), true), true);
        QCOMPARE(quarvel::settings::toColourNumber(QStringLiteral("-2147483633"), 0), -2147483633);
        // Too large for a signed 32-bit number, so it wraps: 2147483663 - 4294967296 =
        // -2147483633, the same colour number as in the check above.
        QCOMPARE(quarvel::settings::toColourNumber(QStringLiteral("2147483663"), 0), -2147483633);
        QCOMPARE(quarvel::settings::toColourNumber(QStringLiteral("red"), 5), 5);
    }

    void unreadableValuesAreNamedNeverReplacedInSilence_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("mail security word") << "Mail"
                                            << "Security"
                                            << "bogus";
        QTest::newRow("mail port too large") << "Mail"
                                             << "Port"
                                             << "99999999999";
        QTest::newRow("mail port word") << "Mail"
                                        << "Port"
                                        << "smtp";
        QTest::newRow("ftp security word") << "Settings"
                                           << "FTPsecurity"
                                           << "ssl3";
        // 1 << 20 is 1048576 characters, which tests that the message quotes only a part of the
        // value.
        QTest::newRow("ftp host of 1 MB") << "Settings"
                                          << "FTPhost" << QString(1 << 20, QLatin1Char('h'));
    }
    void unreadableValuesAreNamedNeverReplacedInSilence()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")),
                            dir.filePath(QStringLiteral("k")));
        // writeInGroup takes raw text, which lets in values the typed write could not express,
        // such as a security word with no enum value.
        store.writeInGroup(group, key, value);
        const auto problem = problemReading(store, key);
        QVERIFY(problem);
        QCOMPARE(problem->cause, SettingProblem::Cause::UnreadableValue);
        const QString said = problem->describe();
        QVERIFY2(said.startsWith(store.fileName()), qPrintable(said));
        QVERIFY2(said.contains(key), qPrintable(said));
        // The message quotes the value, but only its beginning is compared: "ssl3" is matched
        // whole, the 1 MB host by its first 20 letters.
        QVERIFY2(said.contains(QLatin1Char('"') + value.left(20)), qPrintable(said));
        QVERIFY2(said.size() < 400, qPrintable(said.left(400)));
    }

    void understoodValuesReadAsStored()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")),
                            dir.filePath(QStringLiteral("k")));
        // Typed writes store words, not enum numbers: TlsIfOffered becomes tls-if-offered and None
        // becomes none. The readers must turn the same words back into the enum values.
        store.write(key::kFtpSecurity, quarvel::ftp::FtpSecurity::TlsIfOffered);
        store.write(key::kMailSecurity, quarvel::mail::MailSecurity::None);
        store.write(key::kMailPort, 2525);
        QCOMPARE(store.ReadSetting(QStringLiteral("FTPsecurity"), ""),
                 QStringLiteral("tls-if-offered"));
        QCOMPARE(store.readInGroup(QStringLiteral("Mail"), QStringLiteral("Security"), ""),
                 QStringLiteral("none"));
        const auto upload = quarvel::settings::readUploadSettings(store);
        QVERIFY(!upload.problem);
        QVERIFY(upload.value.security == quarvel::ftp::FtpSecurity::TlsIfOffered);
        const auto mail = quarvel::settings::loadMailProfile(store);
        QVERIFY(!mail.problem);
        QCOMPARE(mail.value.port, 2525);
        QVERIFY(mail.value.security == quarvel::mail::MailSecurity::None);
    }

    void damagedKeyFileIsNamedAndNothingEmptyIsStored_data()
    {
        QTest::addColumn<int>("keySize");
        QTest::newRow("cut to 16 bytes") << 16;
        // An empty file counts as damaged too, not as a missing key that may be made afresh.
        QTest::newRow("empty") << 0;
        QTest::newRow("too long") << 64;
    }
    void damagedKeyFileIsNamedAndNothingEmptyIsStored()
    {
        QFETCH(int, keySize);
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("data/password.key"));
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")), keyFile);
        // writeSecret returns a problem or nothing, so the negation means success. This first
        // write also makes the key file and its directory, which damageKeyFile relies on.
        QVERIFY(!store.writeSecret(key::kFtpPassword, QStringLiteral("first")));
        QVERIFY(!store.writeSecret(key::kMailPassword, QStringLiteral("mail one")));
        const QString sealed =
            store.readInGroup(QStringLiteral("Settings"), QStringLiteral("FTPpassword"), QString());
        QFile ini(store.fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        damageKeyFile(keyFile, keySize);

        const auto saved = store.writeSecret(key::kFtpPassword, QStringLiteral("second"));
        QVERIFY(saved);
        QCOMPARE(saved->cause, SettingProblem::Cause::DamagedVault);
        QVERIFY2(saved->describe().startsWith(keyFile), qPrintable(saved->describe()));
        ini.seek(0);
        QCOMPARE(ini.readAll(), before); // the old sealed value stays, not an empty one

        const auto read = store.read(key::kFtpPasswordForUpload);
        QVERIFY(read.problem);
        QVERIFY(read.problem->describe().startsWith(keyFile));
        const auto upload = quarvel::settings::readUploadSettings(store);
        QVERIFY(upload.problem); // never the anonymous address in its place
        QCOMPARE(upload.problem->cause, SettingProblem::Cause::DamagedVault);

        // A new key forgets what the old one sealed; passwords work again.
        QVERIFY(!store.makeNewVaultKey());
        QCOMPARE(store.read(key::kFtpPassword).value, QString());
        // The mail password was sealed with the old key too. It now reads as empty with no
        // problem, rather than staying unreadable.
        QVERIFY(!store.read(key::kMailPassword).problem);
        QCOMPARE(store.read(key::kMailPassword).value, QString());
        QVERIFY(!store.writeSecret(key::kFtpPassword, QStringLiteral("third")));
        QCOMPARE(store.read(key::kFtpPassword).value, QStringLiteral("third"));
        // The stored text must differ from the one kept at the start, which shows that the new
        // password took its place.
        QVERIFY(sealed != store.readInGroup(QStringLiteral("Settings"),
                                            QStringLiteral("FTPpassword"), QString()));
    }

    void foreignKeyFileIsNamed()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("s.ini"));
        QVERIFY(!SettingsStore(ini, dir.filePath(QStringLiteral("k1")))
                     .writeSecret(key::kFtpPassword, QStringLiteral("x")));
        SettingsStore other(ini, dir.filePath(QStringLiteral("k2")));
        QVERIFY(!other.writeSecret(key::kMailPassword, QStringLiteral("y"))); // makes k2
        // With k2 made, the key file itself is sound; only the value sealed under k1 does not fit
        // it. A problem is reported and the value stays empty.
        const auto read = other.read(key::kFtpPassword);
        QVERIFY(read.problem);
        QVERIFY(read.problem->describe().contains(QStringLiteral("k2")));
        QCOMPARE(read.value, QString());
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
