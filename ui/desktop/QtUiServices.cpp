/*
 * Answers the program's requests to the user and the desktop with Qt dialogs and D-Bus messages.
 * The helpers in the unnamed namespace translate the program's own message kinds to Qt's and the
 * pressed button back, so callers of showMessage never handle Qt's values. Dialogs hold the caller
 * until they are closed, and the optional results are empty after a cancel. D-Bus messages are
 * sent without waiting, and each sender first checks that the session bus is connected. No state
 * is kept between calls.
 */
#include "ui/desktop/QtUiServices.h"

#include "ui/desktop/RemovableMedium.h"
#include "ui/windows/AddressBookDialog.h"
#include "ui/windows/ComposeMailDialog.h"
#include "ui/windows/MailLogonDialog.h"

#include "core/FileOps.h"

#include <QApplication>
#include <QColorDialog>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QUrl>

#include <cstdlib>

namespace quarvel::ui {
namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    // Without a default label a compiler can warn when a new kind is not handled; Information
    // leaves the switch for the return below.
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
    // Both kinds get the same buttons; showMessage makes Cancel the default afterwards.
    case MessageButtons::OkCancelDefaultCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

MessageAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Retry:
        return MessageAnswer::Retry;
    // Covers the Cancel button and whatever has no case above, so an unexpected value never counts
    // as consent.
    default:
        return MessageAnswer::Cancel;
    }
}

// Kernel and memory file systems that hold no user files.
bool isPseudoFileSystem(const QByteArray& type)
{
    // Built once, on the first call, and compared as whole names: "tmpfs" is filtered out, "ext4"
    // is not.
    static const QList<QByteArray> pseudo{
        "proc",      "sysfs",    "devtmpfs",   "devpts",   "tmpfs",   "cgroup",
        "cgroup2",   "pstore",   "securityfs", "debugfs",  "tracefs", "mqueue",
        "hugetlbfs", "configfs", "fusectl",    "bpf",      "autofs",  "binfmt_misc",
        "overlay",   "nsfs",     "efivarfs",   "squashfs", "ramfs",   "rpc_pipefs"};
    return pseudo.contains(type);
}

} // namespace

MessageAnswer QtUiServices::showMessage(QWidget* parent, const QString& text, const QString& title,
                                        MessageIcon icon, MessageButtons buttons)
{
    QMessageBox box(boxIcon(icon), title, text, boxButtons(buttons), parent);
    // Names come from outside (a mailed slice.dat): never read them as markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == MessageButtons::OkCancelDefaultCancel)
        box.setDefaultButton(QMessageBox::Cancel);
    // exec() runs an event loop of its own, so timers and other events are still handled while the
    // caller waits here.
    return answerOf(box.exec());
}

std::optional<QString> QtUiServices::chooseFileToOpen(QWidget* parent, const QString& title,
                                                      const QString& filter,
                                                      const QString& initialFolder)
{
    // Qt takes the folder before the filter, the reverse of this method's order; both are strings,
    // so the compiler would not notice a swap.
    const QString chosen = QFileDialog::getOpenFileName(parent, title, initialFolder, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QColor> QtUiServices::chooseColour(QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(Qt::white, parent);
    // A cancelled dialog returns an invalid colour, not the white it opened with.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtUiServices::askText(QWidget* parent, const QString& title,
                                             const QString& label)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, {}, &ok);
    // ok tells a cancel from an empty line: confirming without typing returns an empty string, not
    // nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

void QtUiServices::yieldToEventLoop()
{
    // Slots can run inside this call, so a long loop must expect the window's state to differ
    // afterwards.
    QApplication::processEvents();
}

bool QtUiServices::openInTextViewer(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtUiServices::notifyDesktop(const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The first line goes into the summary, which servers never read as
    // markup: names in it come from outside (a mailed slice.dat).
    const QString summary = text.section(QLatin1Char('\n'), 0, 0);
    // Values and types must follow the Notify signature, which is why the id is the unsigned 0u.
    // An id of 0 replaces no earlier notification, the body stays empty, and -1 leaves the display
    // time to the server.
    notify << QStringLiteral("Quarvel") << 0u << QStringLiteral("com.brevanta.Quarvel") << summary
           << QString() << QStringList() << QVariantMap() << -1;
    // Sent without waiting: a bus without the service answers with an error
    // that nobody needs to read.
    bus.send(notify);
}

bool QtUiServices::showResult(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // The box owns this button, so the pointer stays valid until the method returns.
    const QPushButton* openFolder =
        box.addButton(QStringLiteral("Open Folder"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // exec() has no standard button value for an added button, so the clicked one is compared by
    // pointer.
    return box.clickedButton() == openFolder;
}

void QtUiServices::showInFileManager(const QString& path)
{
    // Taken from the path text alone: /a/b gives /a, whether b is a file or a folder.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage show = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // A URI proper: a blank or a "#" in a name must not end it.
    show << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())
                            .toString(QUrl::FullyEncoded)}
         << QString();
    // The file manager may first have to start: the window does not wait,
    // and only a failed call falls back to opening the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(show));
    // The reply comes after this method has returned, so folder is captured by value.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* call) {
                         if (call->isError())
                             QDesktopServices::openUrl(folder);
                         // The watcher has no parent to delete it, and its own signal is still
                         // being delivered here, so the deletion waits for the event loop.
                         call->deleteLater();
                     });
}

void QtUiServices::showLauncherProgress(std::optional<double> fraction)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A signal is a broadcast and gets no reply. A fraction of 0.25 is sent as progress 0.25 and
    // visible; nullopt is sent as 0.0 and not visible.
    QDBusMessage update = QDBusMessage::createSignal(
        QStringLiteral("/com/brevanta/Quarvel"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // Docks find the entry by the desktop file's name.
    update << QStringLiteral("application://com.brevanta.Quarvel.desktop")
           << QVariantMap{{QStringLiteral("progress"), fraction.value_or(0.0)},
                          {QStringLiteral("progress-visible"), fraction.has_value()}};
    bus.send(update);
}

std::chrono::steady_clock::time_point QtUiServices::now()
{
    // Setting the system time does not move this clock, so differences between two readings remain
    // true durations.
    return std::chrono::steady_clock::now();
}

void QtUiServices::endProgramNow()
{
    // Settings are written through at once, so nothing is pending here.
    std::_Exit(EXIT_SUCCESS);
}

bool QtUiServices::isOnRemovableMedium(const QString& path)
{
    // The ui:: prefix is needed because the member of the same name hides the free function.
    return ui::isOnRemovableMedium(QFile::encodeName(path).toStdString());
}

QList<Volume> QtUiServices::mountedVolumes()
{
    QList<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        // Readiness is not checked here; isVolumeReady answers that for a single root path.
        if (isPseudoFileSystem(storage.fileSystemType()))
            continue;
        const QString name = storage.displayName();
        volumes.append({storage.rootPath(), name});
    }
    return volumes;
}

bool QtUiServices::isVolumeReady(const QString& rootPath)
{
    const QStorageInfo storage(rootPath);
    return storage.isValid() && storage.isReady();
}

bool QtUiServices::askMailLogon(QWidget* parent, mail::MailProfile& profile,
                                const MailLogonTest& test, const MailLogonRequest& request)
{
    MailLogonDialog dialog(profile, test, request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Copied back only after the dialog was accepted, as profile is both input and result.
    profile = dialog.profile();
    return true;
}

void QtUiServices::showAddressBook(QWidget* parent, const QString& bookPath)
{
    // Passing *this lets the dialog use the same services as the rest of the program.
    AddressBookDialog dialog(bookPath, *this, parent);
    dialog.exec();
}

bool QtUiServices::composeMail(QWidget* parent, mail::MailMessage& message)
{
    ComposeMailDialog dialog(message, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's message takes the user's edits only on this path, together with the true
    // result.
    message = dialog.message();
    return true;
}

} // namespace quarvel::ui
