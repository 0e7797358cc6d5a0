#include "cli/MailingSliceHost.h"

#include "cli/Console.h"
#include "mail/ChunkMailTexts.h"

#include <iostream>

namespace quarvel::cli {
MailingSliceHost::MailingSliceHost(bool assumeYes, mail::ChunkMailRequest request,
                                   mail::MailProfile profile)
    : ConsoleSliceHost(assumeYes), m_sender(m_worker, std::move(profile)),
      m_mailer(std::move(request), *this)
{}

core::Status MailingSliceHost::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                            std::int64_t chunkCount)
{
    return m_mailer.chunkWritten(chunkPath, chunk, chunkCount);
}

core::Status MailingSliceHost::setWritten(const core::SlicePlan&)
{
    return m_mailer.setWritten();
}

// The command line mails immediately, so nothing is ever shown; were it
// asked, closing unsent is the only answer it could give.
std::optional<mail::MailMessage> MailingSliceHost::compose(const mail::MailMessage&)
{
    return std::nullopt;
}

core::Status MailingSliceHost::send(const mail::MailMessage& message)
{
    auto mailed = m_sender.send(message, [&](std::int64_t sent, std::int64_t total) {
        progress().showSending(message.subject, sent, total);
        return true; // Ctrl-C ends the process
    });
    // A failure leaves the line as it stopped; the run's report follows it.
    if (mailed) {
        progress().clear();
        std::cout << message.subject << ": mailed to " << message.to << std::endl;
    }
    return mailed;
}

void MailingSliceHost::missingAttachment()
{
    progress().finish();
    printError(mail::missingAttachmentText());
}

} // namespace quarvel::cli
