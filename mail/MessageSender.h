#pragma once

#include "mail/MailError.h"
#include "mail/MailLimits.h"
#include "mail/MailMessage.h"
#include "mail/MailProfile.h"
#include "transfer/TransferWorker.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace quarvel::mail {

// Sends one message at a time on the transfer worker with the signed-on
// session's profile, and waits for it while the caller keeps its window
// alive.
class MessageSender
{
public:
    MessageSender(transfer::TransferWorker& worker, MailProfile profile, MailLimits limits = {});

    // Called between polls with the bytes sent and the message's size;
    // false cancels the send.
    using Waiter = std::function<bool(std::int64_t sent, std::int64_t total)>;

    // Ok when the server took the message; otherwise what failed, or
    // Cancelled when wait asked to stop.
    core::Status send(const MailMessage& message, const Waiter& wait);

    const MailProfile& profile() const { return m_profile; }

private:
    transfer::TransferWorker& m_worker;
    MailProfile m_profile;
    MailLimits m_limits;
};

} // namespace quarvel::mail
