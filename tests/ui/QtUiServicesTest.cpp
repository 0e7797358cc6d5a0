#include "ui/desktop/QtUiServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace {

// A notification service on the test's own session bus, on a connection of
// its own, as a desktop's would be.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;
    QStringList applications;

public Q_SLOTS:
    uint Notify(const QString& application, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int)
    {
        applications << application;
        summaries << summary;
        bodies << body;
        Q_EMIT notified();
        return 1;
    }

Q_SIGNALS:
    void notified();
};

} // namespace

// Runs inside dbus-run-session, which gives it a private session bus.
class QtUiServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notificationReachesTheDesktopsService()
    {
        QDBusConnection server =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"));
        QVERIFY(server.isConnected());
        NotificationServer service;
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        QSignalSpy notified(&service, &NotificationServer::notified);
        quarvel::ui::QtUiServices services;
        services.notifyDesktop(QStringLiteral("Chunk 3 of 9 is damaged: <b>x</b>\nmore"));
        QVERIFY(notified.wait());
        QCOMPARE(service.applications, QStringList{QStringLiteral("Quarvel")});
        QCOMPARE(service.summaries,
                 QStringList{QStringLiteral("Chunk 3 of 9 is damaged: <b>x</b>")});
        QCOMPARE(service.bodies, QStringList{QString()});

        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    void withoutAServiceNothingHappens()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")));
        quarvel::ui::QtUiServices services;
        services.notifyDesktop(QStringLiteral("Finished Slicing /tmp/a"));
        // The error reply, if any, is read and dropped without a word.
        QTest::qWait(0);
    }
};

QTEST_MAIN(QtUiServicesTest)
#include "QtUiServicesTest.moc"
