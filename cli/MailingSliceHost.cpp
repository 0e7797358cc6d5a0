/*
 * Hands the slicing run's write events to the mailer inside m_mail and returns its status
 * unchanged, so a message that fails becomes the result of the write step that triggered it.
 */
#include "cli/MailingSliceHost.h"

namespace quarvel::cli {

MailingSliceHost::MailingSliceHost(bool assumeYes, mail::ChunkMailRequest request,
                                   mail::MailProfile profile)
    : ConsoleSliceHost(assumeYes), m_mail(std::move(request), std::move(profile), progress())
{}

core::Status MailingSliceHost::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                            std::int64_t chunkCount)
{
    return m_mail.mailer().chunkWritten(chunkPath, chunk, chunkCount);
}

core::Status MailingSliceHost::setWritten(const core::SlicePlan&)
{
    return m_mail.mailer().setWritten();
}

} // namespace quarvel::cli
