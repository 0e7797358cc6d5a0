#include "cli/MailingSliceHost.h"

#include "cli/Console.h"
#include "mail/ChunkMailTexts.h"

#include <iostream>

namespace quarvel::cli {
namespace {

// The run ends by its failure rule, which prints the mail stage's words.
core::Status mailed(const std::optional<mail::MailError>& error)
{
    if (error)
        return core::Error{core::ErrorKind::Other, {}, error->description};
    return {};
}

} // namespace

MailingSliceHost::MailingSliceHost(bool assumeYes, mail::ChunkMailRequest request,
                                   mail::MailProfile profile)
    : ConsoleSliceHost(assumeYes), m_sender(m_worker, std::move(profile)),
      m_mailer(std::move(request), *this)
{}

core::Status MailingSliceHost::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                            std::int64_t chunkCount)
{
    return mailed(m_mailer.chunkWritten(chunkPath, chunk, chunkCount));
}

core::Status MailingSliceHost::setWritten(const core::SlicePlan&)
{
    return mailed(m_mailer.setWritten());
}

// The command line mails immediately, so nothing is ever shown; were it
// asked, closing unsent is the only answer it could give.
std::optional<mail::MailMessage> MailingSliceHost::compose(const mail::MailMessage&)
{
    return std::nullopt;
}

std::optional<mail::MailError> MailingSliceHost::send(const mail::MailMessage& message)
{
    auto error = m_sender.send(message, [&](std::int64_t sent, std::int64_t total) {
        progress().showSending(message.subject, sent, total);
        return true; // Ctrl-C ends the process
    });
    // A failure leaves the line as it stopped; the run's report follows it.
    if (!error) {
        progress().clear();
        std::cout << message.subject << ": mailed to " << message.to << std::endl;
    }
    return error;
}

void MailingSliceHost::missingAttachment()
{
    progress().finish();
    printError(mail::missingAttachmentText());
}

} // namespace quarvel::cli
