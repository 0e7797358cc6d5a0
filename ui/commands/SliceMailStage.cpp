/*
 * Links the mailer, which decides what to send, to the sender, which moves the bytes, and to the
 * window the user watches. A written chunk goes to the mailer, which calls back through the
 * private host methods to compose, send, ask for a retry or report a missing attachment. Opening,
 * sending and closing share one kind of waiter, so progress and Cancel work alike in all three.
 */
#include "ui/commands/SliceMailStage.h"

#include "mail/ChunkMailTexts.h"
#include "mail/MailSession.h"
#include "ui/AppContext.h"
#include "ui/commands/CancelQuestion.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

// Members are built in the order of their declaration, so the worker exists before the sender that
// is given it. The mailer comes after both and gets this object as its host.
SliceMailStage::SliceMailStage(RunWindow& window, mail::ChunkMailRequest request,
                               mail::MailProfile profile)
    : m_window(window),
      m_sender(m_worker, std::move(profile), window.context().mailSession.limits()),
      m_mailer(std::move(request), *this)
{}

core::Status SliceMailStage::open()
{
    return m_sender.open(waiter());
}

core::Status SliceMailStage::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                          std::int64_t chunkCount)
{
    return m_mailer.chunkWritten(chunkPath, chunk, chunkCount);
}

core::Status SliceMailStage::setWritten()
{
    core::Status sent = m_mailer.setWritten();
    // Every message is with the server by now: how the QUIT ends changes
    // nothing, but Cancel still reaches one that hangs.
    if (sent)
        static_cast<void>(m_sender.close(waiter()));
    return sent;
}

mail::MessageSender::Waiter SliceMailStage::waiter()
{
    // Returning false stops the transfer. The question appears only after a cancel request has
    // been taken, and declining it lets the transfer go on. The window takes the total first, the
    // reverse of the order here.
    return [this](std::int64_t sent, std::int64_t total) {
        m_window.showChunkProgress(total, sent);
        m_window.context().services.yieldToEventLoop();
        return !(m_window.takeCancelRequest() && askToCancel(m_window));
    };
}

std::optional<mail::MailMessage> SliceMailStage::compose(const mail::MailMessage& message)
{
    // The window works on a copy, so the user's changes reach the mailer only through the returned
    // message.
    mail::MailMessage shown = message;
    if (!m_window.context().services.composeMail(m_window.dialogParent(), shown))
        return std::nullopt;
    return shown;
}

core::Status SliceMailStage::send(const mail::MailMessage& message, bool newConnection)
{
    m_window.showChunkCounter(QStringLiteral("Mailing ") + QString::fromStdString(message.subject));
    m_window.showChunkProgress(1, 0);
    return m_sender.send(message, waiter(), newConnection);
}

bool SliceMailStage::retryAfterFailure(const core::Error& error)
{
    // With no question set the answer is no; calling an empty std::function would throw.
    return m_askRetry && m_askRetry(error);
}

void SliceMailStage::missingAttachment(const std::string& text)
{
    m_window.context().services.showMessage(m_window.dialogParent(), QString::fromStdString(text),
                                            QString::fromLatin1(mail::kMissingAttachmentTitle),
                                            MessageIcon::Critical, MessageButtons::Ok);
}

} // namespace quarvel::ui
