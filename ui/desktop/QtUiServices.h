/*
 * Declares the UiServices implementation that main creates and places in the AppContext, through
 * which commands reach it. It adds no public method to the interface, so callers can work with
 * another implementation unchanged.
 */
#pragma once

#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

// The real desktop: Qt's message boxes and dialogs, its event loop, the
// desktop's file viewer and file manager, its notification service, its
// launcher entry and the mounted volumes.
class QtUiServices : public UiServices
{
public:
    MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& title,
                              MessageIcon icon, MessageButtons buttons) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                            const QString& filter,
                                            const QString& initialFolder) override;
    std::optional<QColor> chooseColour(QWidget* parent) override;
    std::optional<QString> askText(QWidget* parent, const QString& title,
                                   const QString& label) override;
    // Can re-enter window code, so callers must not hold state that a slot could invalidate.
    void yieldToEventLoop() override;
    bool openInTextViewer(const QString& path) override;
    void notifyDesktop(const QString& text) override;
    // Separate from showMessage, whose button sets have no place for "Open Folder".
    bool showResult(QWidget* parent, const QString& text, const QString& title) override;
    void showInFileManager(const QString& path) override;
    void showLauncherProgress(std::optional<double> fraction) override;
    std::chrono::steady_clock::time_point now() override;
    // Does not return and runs no destructors; files must be closed beforehand, as SpliceFile does
    // by calling it after the run.
    void endProgramNow() override;
    bool isOnRemovableMedium(const QString& path) override;
    QList<Volume> mountedVolumes() override;
    bool isVolumeReady(const QString& rootPath) override;
    // profile is written back only when the result is true.
    bool askMailLogon(QWidget* parent, mail::MailProfile& profile, const MailLogonTest& test,
                      const MailLogonRequest& request) override;
    void showAddressBook(QWidget* parent, const QString& bookPath) override;
    bool composeMail(QWidget* parent, mail::MailMessage& message) override;
};

} // namespace quarvel::ui
