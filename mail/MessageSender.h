#pragma once

#include "mail/MailError.h"
#include "mail/MailLimits.h"
#include "mail/MailMessage.h"
#include "mail/MailProfile.h"
#include "transfer/TransferWorker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quarvel::mail {

// Sends the messages of one run, one at a time, on the transfer worker
// with the signed-on session's profile, and waits for each while the
// caller keeps its window alive. The messages share one connection and one
// login: RSET between them, a new connection only when the server has
// closed the old one. close() ends it.
class MessageSender
{
public:
    MessageSender(transfer::TransferWorker& worker, MailProfile profile, MailLimits limits = {});
    // Closes a connection still open, waiting as long as the limits allow.
    ~MessageSender();
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    // Called between polls with the bytes sent and the message's size;
    // false cancels the send.
    using Waiter = std::function<bool(std::int64_t sent, std::int64_t total)>;

    // Opens the run's connection and signs on, before any message: ok when
    // the server accepted the login. The SIZE limit this connection's EHLO
    // announces is the run's, however long ago the session signed on.
    core::Status open(const Waiter& wait);
    // The limit open() read; nothing when the server named none.
    std::optional<std::int64_t> sizeLimit() const { return m_sizeLimit; }

    // Ok when the server took the message; otherwise what failed, or
    // Cancelled when wait asked to stop. newConnection: the run's connection
    // is closed and opened again first (open()).
    core::Status send(const MailMessage& message, const Waiter& wait, bool newConnection = false);
    // Says QUIT on the run's connection, if one is open; wait may cancel a
    // QUIT that hangs.
    core::Status close(const Waiter& wait);

    const MailProfile& profile() const { return m_profile; }

private:
    template <typename Job> core::Status run(const std::shared_ptr<Job>& job, const Waiter& wait);

    transfer::TransferWorker& m_worker;
    MailProfile m_profile;
    MailLimits m_limits;
    bool m_connectionOpen = false; // as far as this side knows
    bool m_messageSent = false;    // on it since open(): RSET before the next
    std::optional<std::int64_t> m_sizeLimit;
};

} // namespace quarvel::mail
