/*
 * Checks that notifications, show-in-folder requests and launcher progress leave QtUiServices as
 * the right D-Bus traffic. A test puts a fake desktop service on the session bus, or subscribes to
 * the launcher signal, then calls QtUiServices and runs the event loop until the fake emits its
 * own signal. The fakes store the arguments they were given, and the test compares those. A last
 * test notifies with no such service on the bus.
 */
#include "ui/desktop/QtUiServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace {

// object offered as the service name on the test's own session bus, on a
// connection of its own, as a desktop's would be; gone with this object.
class BusService
{
public:
    // The object is exported before the name is claimed, so whoever sees the name can already
    // reach the object. The chain stops at the first failure and leaves m_registered false.
    // Connection names are process-wide, hence one built from the service name.
    BusService(const QString& name, const QString& path, QObject* object)
        : m_name(name), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("s-") + name))
    {
        m_registered = m_bus.isConnected() &&
                       m_bus.registerObject(path, object, QDBusConnection::ExportAllSlots) &&
                       m_bus.registerService(name);
    }
    ~BusService()
    {
        // The name is given up while the connection is still open. The link itself closes once
        // m_bus, which still refers to it, is destroyed after this body.
        m_bus.unregisterService(m_name);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    bool registered() const { return m_registered; }

private:
    QString m_name;
    QDBusConnection m_bus;
    bool m_registered = false;
};

// A notification service.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;
    QStringList applications;

public Q_SLOTS:
    // QtDBus derives the method's D-Bus signature from these parameter types, so changing one,
    // even an unnamed one, would stop the call from matching.
    uint Notify(const QString& application, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int)
    {
        applications << application;
        summaries << summary;
        bodies << body;
        // Sent after the lists are filled, so a woken test finds all three entries.
        Q_EMIT notified();
        return 1;
    }

Q_SIGNALS:
    void notified();
};

// A file manager on the test's session bus, as the desktop's would be.
class FileManagerServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shownItems;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&)
    {
        shownItems << uris;
        Q_EMIT shown();
    }

Q_SIGNALS:
    void shown();
};

// A dock that listens for launcher entry updates.
class LauncherListener : public QObject
{
    Q_OBJECT

public:
    QStringList applications;
    QList<QVariantMap> properties;

public Q_SLOTS:
    // The name and parameter types must stay in step with the SLOT text in
    // launcherEntryTakesTheProgress, which is matched at run time.
    void Update(const QString& application, const QVariantMap& values)
    {
        applications << application;
        properties << values;
        Q_EMIT updated();
    }

Q_SIGNALS:
    void updated();
};

} // namespace

// Runs inside dbus-run-session, which gives it a private session bus.
class QtUiServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notificationReachesTheDesktopsService()
    {
        NotificationServer service;
        const BusService bus(QStringLiteral("org.freedesktop.Notifications"),
                             QStringLiteral("/org/freedesktop/Notifications"), &service);
        QVERIFY(bus.registered());

        // The spy must exist before the call, since it records only what is emitted after its
        // creation; wait then runs the event loop that delivers the call.
        QSignalSpy notified(&service, &NotificationServer::notified);
        quarvel::ui::QtUiServices services;
        services.notifyDesktop(QStringLiteral("Chunk 3 of 9 is damaged: <b>x</b>\nmore"));
        QVERIFY(notified.wait());
        QCOMPARE(service.applications, QStringList{QStringLiteral("Quarvel")});
        // The text is cut at the line break: the first line becomes the summary with its markup
        // characters untouched, and "more" goes into neither summary nor body.
        QCOMPARE(service.summaries,
                 QStringList{QStringLiteral("Chunk 3 of 9 is damaged: <b>x</b>")});
        QCOMPARE(service.bodies, QStringList{QString()});
    }

    void openFolderAsksTheFileManagerToShowTheItem()
    {
        FileManagerServer service;
        const BusService bus(QStringLiteral("org.freedesktop.FileManager1"),
                             QStringLiteral("/org/freedesktop/FileManager1"), &service);
        QVERIFY(bus.registered());

        QSignalSpy shown(&service, &FileManagerServer::shown);
        quarvel::ui::QtUiServices services;
        services.showInFileManager(QStringLiteral("/tmp/My Slices/slice.dat"));
        QVERIFY(shown.wait());
        // The path arrives as a file URI, so the space in "My Slices" becomes %20.
        QCOMPARE(service.shownItems,
                 QList<QStringList>{{QStringLiteral("file:///tmp/My%20Slices/slice.dat")}});
    }

    void launcherEntryTakesTheProgress()
    {
        QDBusConnection dock =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
        LauncherListener listener;
        // Empty service and path match any sender, so the dock need not know who sends the
        // updates.
        QVERIFY(
            dock.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                         QStringLiteral("Update"), &listener, SLOT(Update(QString, QVariantMap))));

        QSignalSpy updated(&listener, &LauncherListener::updated);
        quarvel::ui::QtUiServices services;
        services.showLauncherProgress(0.25);
        services.showLauncherProgress(std::nullopt);
        // Both signals have to arrive, in sending order: index 0 is the 0.25 update, index 1 the
        // one for nullopt, which hides the progress.
        QVERIFY(QTest::qWaitFor([&] { return updated.size() == 2; }));
        const QString entry = QStringLiteral("application://com.brevanta.Quarvel.desktop");
        QCOMPARE(listener.applications, (QStringList{entry, entry}));
        QCOMPARE(listener.properties[0].value(QStringLiteral("progress")).toDouble(), 0.25);
        QCOMPARE(listener.properties[0].value(QStringLiteral("progress-visible")).toBool(), true);
        QCOMPARE(listener.properties[1].value(QStringLiteral("progress-visible")).toBool(), false);

        QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
    }

    void withoutAServiceNothingHappens()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // The name is free again because the BusService of the first test released it on leaving
        // its scope.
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
