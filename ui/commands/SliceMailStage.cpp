#include "ui/commands/SliceMailStage.h"

#include "mail/ChunkMailTexts.h"
#include "mail/MailSession.h"
#include "ui/AppContext.h"
#include "ui/commands/CancelQuestion.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

SliceMailStage::SliceMailStage(RunWindow& window, mail::ChunkMailRequest request,
                               mail::MailProfile profile)
    : m_window(window),
      m_sender(m_worker, std::move(profile), window.context().mailSession.limits()),
      m_mailer(std::move(request), *this)
{}

core::Status SliceMailStage::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                          std::int64_t chunkCount)
{
    return m_mailer.chunkWritten(chunkPath, chunk, chunkCount);
}

core::Status SliceMailStage::setWritten()
{
    return m_mailer.setWritten();
}

std::optional<mail::MailMessage> SliceMailStage::compose(const mail::MailMessage& message)
{
    mail::MailMessage shown = message;
    if (!m_window.context().services.composeMail(m_window.dialogParent(), shown))
        return std::nullopt;
    return shown;
}

core::Status SliceMailStage::send(const mail::MailMessage& message)
{
    m_window.showChunkCounter(QStringLiteral("Mailing ") + QString::fromStdString(message.subject));
    m_window.showChunkProgress(1, 0);
    UiServices& services = m_window.context().services;
    return m_sender.send(message, [this, &services](std::int64_t sent, std::int64_t total) {
        m_window.showChunkProgress(total, sent);
        services.yieldToEventLoop();
        return !(m_window.takeCancelRequest() && askToCancel(m_window));
    });
}

void SliceMailStage::missingAttachment()
{
    m_window.context().services.showMessage(m_window.dialogParent(),
                                            QString::fromStdString(mail::missingAttachmentText()),
                                            QString::fromLatin1(mail::kMissingAttachmentTitle),
                                            MessageIcon::Critical, MessageButtons::Ok);
}

} // namespace quarvel::ui
