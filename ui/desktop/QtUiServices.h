#pragma once

#include "desktop/UiServices.h"

namespace quarvel::ui {

// The real desktop: Qt's message boxes and dialogs, its event loop, the
// desktop's file viewer and the mounted volumes.
class QtUiServices : public UiServices
{
public:
    MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& title,
                              MessageIcon icon, MessageButtons buttons) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                            const QString& filter,
                                            const QString& initialFolder) override;
    std::optional<QColor> chooseColour(QWidget* parent) override;
    void yieldToEventLoop() override;
    void openInTextViewer(const QString& path) override;
    void endProgramNow() override;
    bool isOnRemovableMedium(const QString& path) override;
    QList<Volume> mountedVolumes() override;
    bool isVolumeReady(const QString& rootPath) override;
    bool askMailLogon(QWidget* parent, mail::MailProfile& profile,
                      const MailLogonTest& test) override;
    void showAddressBook(QWidget* parent, const QString& bookPath) override;
};

} // namespace quarvel::ui
