#include "mail/MessageSender.h"

#include "mail/MessageDelivery.h"

#include <chrono>
#include <memory>

namespace quarvel::mail {
namespace {

// Short enough for a window to stay responsive while it waits.
constexpr std::chrono::milliseconds kPoll{50};

} // namespace

MessageSender::MessageSender(transfer::TransferWorker& worker, MailProfile profile,
                             MailLimits limits)
    : m_worker(worker), m_profile(std::move(profile)), m_limits(limits)
{}

core::Status MessageSender::send(const MailMessage& message, const Waiter& wait)
{
    auto delivery = std::make_shared<MessageDelivery>(m_profile, message, m_limits);
    if (auto prepared = delivery->prepare(); !prepared)
        return prepared;
    const auto id = m_worker.start(delivery);
    bool cancelled = false;
    while (!m_worker.waitFor(id, kPoll)) {
        if (!cancelled && !wait(delivery->bytesSent(), delivery->bytesToSend())) {
            delivery->requestCancel();
            m_worker.cancel(id);
            cancelled = true;
        }
    }
    return delivery->outcome();
}

} // namespace quarvel::mail
