/*
 * Stands in for the desktop by taking each answer from the front of a queue that the test filled
 * beforehand. Questions are recorded before they are answered, so a cancelled one is on record
 * too. An empty queue never blocks: the call returns its cancel or false result. Message boxes
 * with a choice, mail logons and compose windows also leave an entry in unexpectedQuestions then.
 */
#include "tests/support/qt/FakeUiServices.h"

#include <QCoreApplication>

namespace quarvel::test {

ui::MessageAnswer FakeUiServices::showMessage(QWidget*, const QString& text, const QString& title,
                                              ui::MessageIcon icon, ui::MessageButtons buttons)
{
    const Message message{text, title, icon, buttons};
    messages.append(message);
    // Runs before the queue is looked at, so the hook can still push the answer to this very box.
    if (onMessage)
        onMessage(message);
    // An OK box takes nothing from answers; the queue stays in step with the real questions.
    if (buttons == ui::MessageButtons::Ok)
        return ui::MessageAnswer::Ok;
    if (answers.empty()) {
        unexpectedQuestions.append(title + QStringLiteral(": ") + text);
        return ui::MessageAnswer::Cancel;
    }
    const ui::MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> FakeUiServices::chooseFileToOpen(QWidget*, const QString& title,
                                                        const QString& filter,
                                                        const QString& initialFolder)
{
    fileQuestions.append({title, filter, initialFolder});
    // An empty queue cancels without an entry in unexpectedQuestions, so a test that cares checks
    // fileQuestions.
    if (chosenFiles.empty())
        return std::nullopt;
    const QString chosen = chosenFiles.front();
    chosenFiles.pop_front();
    if (chosen.isNull())
        return std::nullopt;
    return chosen;
}

std::optional<QColor> FakeUiServices::chooseColour(QWidget*)
{
    ++colourQuestions;
    if (chosenColours.empty())
        return std::nullopt;
    const QColor chosen = chosenColours.front();
    chosenColours.pop_front();
    // A default-constructed QColor is invalid, so pushing QColor() scripts a cancel.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QString> FakeUiServices::askText(QWidget*, const QString&, const QString& label)
{
    textQuestions.append(label);
    if (typedTexts.empty())
        return std::nullopt;
    const QString typed = typedTexts.front();
    typedTexts.pop_front();
    if (typed.isNull())
        return std::nullopt;
    return typed;
}

void FakeUiServices::yieldToEventLoop()
{
    // Pending events are delivered first, so onYield sees their effects.
    QCoreApplication::processEvents();
    if (onYield)
        onYield();
}

bool FakeUiServices::openInTextViewer(const QString& path)
{
    openedInViewer.append(path);
    return textViewerAvailable;
}

void FakeUiServices::notifyDesktop(const QString& text)
{
    notifications.append(text);
}

bool FakeUiServices::showResult(QWidget* parent, const QString& text, const QString& title)
{
    // Goes through showMessage, so the box lands in messages and triggers onMessage, yet uses no
    // entry of answers.
    showMessage(parent, text, title, ui::MessageIcon::Information, ui::MessageButtons::Ok);
    if (openFolderAnswers.empty())
        return false;
    const bool openFolder = openFolderAnswers.front();
    openFolderAnswers.pop_front();
    return openFolder;
}

void FakeUiServices::showInFileManager(const QString& path)
{
    shownInFileManager.append(path);
}

void FakeUiServices::showLauncherProgress(std::optional<double> fraction)
{
    launcherProgress.append(fraction);
}

void FakeUiServices::endProgramNow()
{
    programEnded = true;
}

bool FakeUiServices::isOnRemovableMedium(const QString&)
{
    return removableMedium;
}

QList<ui::Volume> FakeUiServices::mountedVolumes()
{
    return volumes;
}

bool FakeUiServices::isVolumeReady(const QString& rootPath)
{
    return !unreadyVolumes.contains(rootPath);
}

bool FakeUiServices::askMailLogon(QWidget*, mail::MailProfile& profile, const ui::MailLogonTest&,
                                  const ui::MailLogonRequest& request)
{
    // Copies the profile before the answer overwrites it, so the record shows what the dialog
    // opened with.
    logonQuestions.append({profile, request});
    if (logonAnswers.empty()) {
        unexpectedQuestions.append(QStringLiteral("Mail Logon"));
        return false;
    }
    const std::optional<mail::MailProfile> answer = logonAnswers.front();
    logonAnswers.pop_front();
    // An empty optional is a scripted cancel and leaves the caller's profile as it was.
    if (!answer)
        return false;
    profile = *answer;
    return true;
}

void FakeUiServices::showAddressBook(QWidget*, const QString& bookPath)
{
    addressBooksShown.append(bookPath);
}

bool FakeUiServices::composeMail(QWidget*, mail::MailMessage& message)
{
    // Recorded before composedTail is added: with text "Hi" and tail "!", the caller gets "Hi!"
    // while the record keeps "Hi".
    composedMessages.append(message);
    if (composeAnswers.empty()) {
        unexpectedQuestions.append(QStringLiteral("Compose: ") +
                                   QString::fromStdString(message.subject));
        return false;
    }
    const bool send = composeAnswers.front();
    composeAnswers.pop_front();
    // Closing the window unsent leaves the message unchanged.
    if (send)
        message.text += composedTail;
    return send;
}

} // namespace quarvel::test
