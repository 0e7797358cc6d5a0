#pragma once

#include "cli/ConsoleSliceHost.h"
#include "mail/ChunkMailer.h"
#include "mail/MailProfile.h"
#include "mail/MessageSender.h"
#include "transfer/TransferWorker.h"

namespace quarvel::cli {

// The console host of a run with --mail-to: each chunk is mailed as soon as
// it is closed, and the additional files once the descriptor is complete,
// each message sent at once on a transfer of its own. One line per message
// on standard output.
class MailingSliceHost : public ConsoleSliceHost, private mail::ChunkMailHost
{
public:
    MailingSliceHost(bool assumeYes, mail::ChunkMailRequest request, mail::MailProfile profile);

    core::Status chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                              std::int64_t chunkCount) override;
    core::Status setWritten(const core::SlicePlan& plan) override;

private:
    std::optional<mail::MailMessage> compose(const mail::MailMessage& message) override;
    core::Status send(const mail::MailMessage& message) override;
    void missingAttachment() override;

    transfer::TransferWorker m_worker;
    mail::MessageSender m_sender;
    mail::ChunkMailer m_mailer;
};

} // namespace quarvel::cli
