#pragma once

#include "ui/desktop/UiServices.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace quarvel::test {

// A scripted desktop: answers come from queues, and every question asked is
// kept for the test to read. A question without a scripted answer is
// answered Cancel and listed in unexpectedQuestions.
class FakeUiServices : public ui::UiServices
{
public:
    struct Message
    {
        QString text;
        QString title;
        ui::MessageIcon icon;
        ui::MessageButtons buttons;
    };
    struct LogonQuestion
    {
        mail::MailProfile profile; // what the dialog was opened with
        ui::MailLogonRequest request;
    };
    struct FileQuestion
    {
        QString title;
        QString filter;
        QString initialFolder;
    };

    ui::MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& title,
                                  ui::MessageIcon icon, ui::MessageButtons buttons) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                            const QString& filter,
                                            const QString& initialFolder) override;
    std::optional<QColor> chooseColour(QWidget* parent) override;
    std::optional<QString> askText(QWidget* parent, const QString& title,
                                   const QString& label) override;
    void yieldToEventLoop() override;
    bool openInTextViewer(const QString& path) override;
    void notifyDesktop(const QString& text) override;
    // Kept in messages, as an OK box: "Open Folder" is the other answer.
    bool showResult(QWidget* parent, const QString& text, const QString& title) override;
    void showInFileManager(const QString& path) override;
    void showLauncherProgress(std::optional<double> fraction) override;
    std::chrono::steady_clock::time_point now() override { return clock; }
    void endProgramNow() override;
    bool isOnRemovableMedium(const QString& path) override;
    QList<ui::Volume> mountedVolumes() override;
    bool isVolumeReady(const QString& rootPath) override;
    bool askMailLogon(QWidget* parent, mail::MailProfile& profile, const ui::MailLogonTest& test,
                      const ui::MailLogonRequest& request) override;
    void showAddressBook(QWidget* parent, const QString& bookPath) override;
    bool composeMail(QWidget* parent, mail::MailMessage& message) override;

    // Answers to message boxes, in order; a box with only OK needs none.
    std::deque<ui::MessageAnswer> answers;
    // Whether a result box is left by "Open Folder"; OK when none is left.
    std::deque<bool> openFolderAnswers;
    // A null text cancels the file dialog, an invalid colour the colour one.
    std::deque<QString> chosenFiles;
    std::deque<QColor> chosenColours;
    // Texts typed into text questions; a null text cancels.
    std::deque<QString> typedTexts;
    // Runs at every yield, to act in the middle of a run.
    std::function<void()> onYield;
    // Runs when a message box is shown, before it is answered.
    std::function<void(const Message&)> onMessage;
    // Answers to the mail logon, in order; nothing cancels it.
    std::deque<std::optional<mail::MailProfile>> logonAnswers;
    // Answers to the compose window, in order: true sends, false closes it
    // unsent. A sent message gets composedTail added to its text.
    std::deque<bool> composeAnswers;
    std::string composedTail;
    bool removableMedium = false;
    QList<ui::Volume> volumes;
    QStringList unreadyVolumes;
    bool textViewerAvailable = true;
    // Stands still unless a test moves it.
    std::chrono::steady_clock::time_point clock;

    QList<Message> messages;
    QStringList unexpectedQuestions;
    QList<FileQuestion> fileQuestions;
    QStringList textQuestions;
    QStringList openedInViewer;
    QStringList notifications;
    QStringList shownInFileManager;
    // Every launcher update; nothing stands for "progress hidden".
    QList<std::optional<double>> launcherProgress;
    int colourQuestions = 0;
    bool programEnded = false;
    QList<LogonQuestion> logonQuestions;
    QStringList addressBooksShown;
    // The messages the compose window was opened with.
    QList<mail::MailMessage> composedMessages;
};

} // namespace quarvel::test
