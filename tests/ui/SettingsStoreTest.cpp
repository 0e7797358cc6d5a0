#include "settings/SettingsStore.h"
#include "settings/SettingValues.h"
#include "tests/support/qt/UiTestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using quarvel::settings::SettingsStore;

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { quarvel::test::useUsLocale(); }

    void defaultsAreConvertedToText()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")),
                            dir.filePath(QStringLiteral("k")));
        QCOMPARE(store.ReadSetting(QStringLiteral("Last Sliced File"), ""), QString());
        QCOMPARE(store.ReadSetting(QStringLiteral("SliceToEmail"), 0), QStringLiteral("0"));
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
        QCOMPARE(file.readAll().count("20,000"), 1);
    }

    void passwordIsKeptProtected()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("config/s.ini"));
        const QString key = dir.filePath(QStringLiteral("data/password.key"));
        SettingsStore store(ini, key);
        store.WriteSetting(QStringLiteral("FTPpassword"), QStringLiteral("s3cret-Pa55"));
        QCOMPARE(store.ReadSetting(QStringLiteral("ftppassword"), "notstored"),
                 QStringLiteral("s3cret-Pa55"));

        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("s3cret"));
        struct stat keyStatus
        {
        };
        QCOMPARE(::stat(QFile::encodeName(key).constData(), &keyStatus), 0);
        QCOMPARE(keyStatus.st_mode & 07777u, 0600u);
        QVERIFY(QFileInfo(key).absolutePath() != QFileInfo(ini).absolutePath());

        store.WriteSetting(QStringLiteral("FTPpassword"), QString());
        QCOMPARE(store.ReadSetting(QStringLiteral("FTPpassword"), "notstored"), QString());
    }

    void plainStoredPasswordIsTakenAsIs()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("s.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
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
        QCOMPARE(quarvel::settings::toNumber(QStringLiteral("3.5"), 0), 4);
        QCOMPARE(quarvel::settings::toNumber(QStringLiteral("letters"), 7), 7);
        QCOMPARE(quarvel::settings::formatCount(10000), QStringLiteral("10,000"));
        QCOMPARE(quarvel::settings::formatCount(0), QString());
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("True"), false), true);
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("-1"), false), true);
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("0"), true), false);
        QCOMPARE(quarvel::settings::toBoolean(QStringLiteral("maybe"), true), true);
        QCOMPARE(quarvel::settings::toColourNumber(QStringLiteral("-2147483633"), 0), -2147483633);
        QCOMPARE(quarvel::settings::toColourNumber(QStringLiteral("2147483663"), 0), -2147483633);
        QCOMPARE(quarvel::settings::toColourNumber(QStringLiteral("red"), 5), 5);
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
