#pragma once

#include "mail/MailError.h"
#include "mail/MailMessage.h"
#include "mail/MailProfile.h"
#include "windowing/MessageKinds.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace quarvel::ui {

using quarvel::MessageAnswer;
using quarvel::MessageButtons;
using quarvel::MessageIcon;

// A mounted volume as the working-directory chooser lists it.
struct Volume
{
    QString rootPath;
    QString displayName;
};

// Tries a logon with a profile, without keeping the connection: nothing
// when it worked.
using MailLogonTest = std::function<core::Status(const mail::MailProfile&)>;

// What "Mail Logon" is opened for: signing on now, or seeing and changing
// the account's details for later.
enum class MailLogonPurpose
{
    SignOn,
    EditAccount
};

struct MailLogonRequest
{
    MailLogonPurpose purpose = MailLogonPurpose::SignOn;
    // Why the last sign-on with these details failed, shown when the dialog
    // opens; empty when none has failed.
    QString reason;
};

// Every question to the user and every touch of the desktop goes through
// here, so that a test can answer and read what was asked without a screen.
class UiServices
{
public:
    virtual ~UiServices() = default;

    virtual MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& title,
                                      MessageIcon icon, MessageButtons buttons) = 0;
    // The chosen file's full path; nothing when cancelled or failed.
    // filter is in Qt's form: "Name (*.a *.b);;Other (*)".
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                                    const QString& filter,
                                                    const QString& initialFolder) = 0;
    // Nothing when cancelled.
    virtual std::optional<QColor> chooseColour(QWidget* parent) = 0;
    // A line of text the user types, such as a new folder's name; nothing
    // when cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& label) = 0;
    // Lets pending window events run inside a long loop.
    virtual void yieldToEventLoop() = 0;
    // Opens a text file in the desktop's viewer, without a shell and without
    // waiting for it; false when the desktop has no viewer to start.
    virtual bool openInTextViewer(const QString& path) = 0;
    // A desktop notification, for news the user may be away from; nothing
    // when the desktop has no notification service.
    virtual void notifyDesktop(const QString& text) = 0;
    // The closing box of a run, information icon, with OK and "Open
    // Folder"; true when the user chose "Open Folder".
    virtual bool showResult(QWidget* parent, const QString& text, const QString& title) = 0;
    // Shows the file or folder at path, picked out in its folder, in the
    // desktop's file manager, or opens that folder where none answers;
    // without waiting.
    virtual void showInFileManager(const QString& path) = 0;
    // A run's progress, 0 to 1, on the program's entry in the desktop's
    // dock or taskbar; nothing takes it away. No listener, no effect.
    virtual void showLauncherProgress(std::optional<double> fraction) = 0;
    // The time that runs are measured by.
    virtual std::chrono::steady_clock::time_point now() = 0;
    // Ends the program at once: nothing is saved.
    virtual void endProgramNow() = 0;
    // Whether the file system that holds path reports a removable medium.
    virtual bool isOnRemovableMedium(const QString& path) = 0;
    virtual QList<Volume> mountedVolumes() = 0;
    // Whether a volume can be read now (a drive without its medium cannot).
    virtual bool isVolumeReady(const QString& rootPath) = 0;
    // The "Mail Logon" dialog, modal: profile holds what is known and gets
    // what the user gave; its Test button runs test. The password is never
    // shown: a known one stays until the user types another. False when
    // cancelled.
    virtual bool askMailLogon(QWidget* parent, mail::MailProfile& profile,
                              const MailLogonTest& test, const MailLogonRequest& request) = 0;
    // The address book over the vCard file at bookPath, modal.
    virtual void showAddressBook(QWidget* parent, const QString& bookPath) = 0;
    // The compose window, modal: message as it will be sent, whose text the
    // user may change. False when it was closed unsent.
    virtual bool composeMail(QWidget* parent, mail::MailMessage& message) = 0;
};

} // namespace quarvel::ui
