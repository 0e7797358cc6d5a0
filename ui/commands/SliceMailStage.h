#pragma once

#include "mail/ChunkMailer.h"
#include "mail/MailProfile.h"
#include "mail/MessageSender.h"
#include "transfer/TransferWorker.h"

#include <functional>
#include <optional>

namespace quarvel::ui {

class RunWindow;

// The mail stage of a slice run in the main window: the compose window when
// a message is shown, the bytes sent on the chunk bar, Cancel with the run's
// cancel question, and the "Missing Attachment" box. Messages go out one at
// a time on one connection made from the signed-on profile.
class SliceMailStage : private mail::ChunkMailHost
{
public:
    SliceMailStage(RunWindow& window, mail::ChunkMailRequest request, mail::MailProfile profile);

    // Opens the run's connection before anything is written; what failed,
    // Cancelled when the user stopped it.
    core::Status open();
    // The SIZE limit the run's connection announced.
    std::optional<std::int64_t> sizeLimit() const { return m_sender.sizeLimit(); }
    const mail::MailProfile& profile() const { return m_sender.profile(); }
    const mail::ChunkMailRequest& request() const { return m_mailer.request(); }

    // What failed, Cancelled when the user stopped it; ok when the message
    // went out.
    core::Status chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                              std::int64_t chunkCount);
    core::Status setWritten();

    // Asks whether a failed message is sent again: the "Mail Error" box of
    // the run's window, which offers Retry.
    void setRetryQuestion(std::function<bool(const core::Error&)> ask)
    {
        m_askRetry = std::move(ask);
    }

private:
    std::optional<mail::MailMessage> compose(const mail::MailMessage& message) override;
    core::Status send(const mail::MailMessage& message, bool newConnection) override;
    bool retryAfterFailure(const core::Error& error) override;
    void missingAttachment(const std::string& text) override;
    // Shows the bytes sent, keeps the window alive, and asks to cancel.
    mail::MessageSender::Waiter waiter();

    RunWindow& m_window;
    transfer::TransferWorker m_worker;
    mail::MessageSender m_sender;
    mail::ChunkMailer m_mailer;
    std::function<bool(const core::Error&)> m_askRetry;
};

} // namespace quarvel::ui
