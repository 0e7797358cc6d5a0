#include "mail/MessageSender.h"

#include "mail/MessageDelivery.h"
#include "mail/SmtpCommand.h"

#include <chrono>

namespace quarvel::mail {
namespace {

// Short enough for a window to stay responsive while it waits.
constexpr std::chrono::milliseconds kPoll{50};

} // namespace

MessageSender::MessageSender(transfer::TransferWorker& worker, MailProfile profile,
                             MailLimits limits)
    : m_worker(worker), m_profile(std::move(profile)), m_limits(limits)
{}

MessageSender::~MessageSender()
{
    // Left open only when the owner did not close it; a failure here has
    // nobody to tell.
    static_cast<void>(close([](std::int64_t, std::int64_t) { return true; }));
}

template <typename Job>
core::Status MessageSender::run(const std::shared_ptr<Job>& job, const Waiter& wait)
{
    if (auto prepared = job->prepare(); !prepared)
        return prepared;
    const auto id = m_worker.start(job);
    m_connectionOpen = true;
    bool cancelled = false;
    while (!m_worker.waitFor(id, kPoll)) {
        if (!cancelled && !wait(job->bytesSent(), job->bytesToSend())) {
            job->requestCancel();
            m_worker.cancel(id);
            cancelled = true;
        }
    }
    // A cancelled transfer leaves its connection closed.
    if (cancelled)
        m_connectionOpen = false;
    return job->outcome();
}

core::Status MessageSender::open(const Waiter& wait)
{
    if (m_connectionOpen)
        static_cast<void>(close(wait)); // a fresh EHLO, whatever became of the old one
    auto signOn = std::make_shared<SmtpCommand>(m_profile, m_limits, "NOOP", false);
    if (auto opened = run(signOn, wait); !opened)
        return opened;
    if (auto accepted = acceptedLogon(signOn->transcript(), m_profile); !accepted)
        return accepted;
    m_messageSent = false;
    m_sizeLimit.reset();
    if (signOn->transcript().sizeLimit > 0)
        m_sizeLimit = signOn->transcript().sizeLimit;
    return {};
}

core::Status MessageSender::send(const MailMessage& message, const Waiter& wait, bool newConnection)
{
    if (newConnection) {
        if (auto opened = open(wait); !opened)
            return opened;
    }
    // The last message's transaction is cleared, whatever became of it. A
    // RSET that fails found the connection closed by the server (libcurl
    // does not see a TLS connection's end before it uses it): the message
    // goes on a new one.
    if (m_connectionOpen && m_messageSent) {
        auto reset = run(std::make_shared<SmtpCommand>(m_profile, m_limits, "RSET", false), wait);
        if (!reset && reset.error().kind == core::ErrorKind::Cancelled)
            return reset;
    }
    m_messageSent = true;
    return run(std::make_shared<MessageDelivery>(m_profile, message, m_limits, true), wait);
}

core::Status MessageSender::close(const Waiter& wait)
{
    if (!m_connectionOpen)
        return {};
    auto closing = std::make_shared<SmtpCommand>(m_profile, m_limits, "NOOP", true);
    core::Status closed = run(closing, wait);
    m_connectionOpen = false;
    return closed;
}

} // namespace quarvel::mail
