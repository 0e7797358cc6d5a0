#pragma once

#include "cli/ProgressLine.h"
#include "core/SlicePlan.h"
#include "mail/ChunkMailer.h"
#include "mail/MailProfile.h"
#include "mail/MessageSender.h"
#include "transfer/TransferWorker.h"

#include <optional>
#include <string>

namespace quarvel::cli {

// The messages of one run from the command line, sent at once on one
// connection: a line per message on standard output, the progress of a
// send on progress, the "Missing Attachment" text on standard error.
class ConsoleMailer : private mail::ChunkMailHost
{
public:
    ConsoleMailer(mail::ChunkMailRequest request, mail::MailProfile profile,
                  ProgressLine& progress);

    // Signs on with the run's own connection and checks the messages of the
    // run that plan describes against the SIZE limit it announced, before
    // anything is written or sent: those of the chunks (and recovery
    // chunks) and of the kit, each when it is sent. False, with the reason
    // printed, when the run cannot mail them.
    bool open(const core::SlicePlan& plan, bool chunksSent = true, bool kitSent = true);

    mail::ChunkMailer& mailer() { return m_mailer; }

private:
    std::optional<mail::MailMessage> compose(const mail::MailMessage& message) override;
    core::Status send(const mail::MailMessage& message, bool newConnection) override;
    // The run's report says what failed; nobody is there to answer.
    bool retryAfterFailure(const core::Error&) override { return false; }
    void missingAttachment(const std::string& text) override;

    ProgressLine& m_progress;
    transfer::TransferWorker m_worker;
    mail::MessageSender m_sender;
    mail::ChunkMailer m_mailer;
};

// The stored mail profile (group "Mail"; the password the stored one, or
// QUARVEL_SMTP_PASSWORD when none is stored); nothing, with the reason
// printed, when it cannot sign on.
std::optional<mail::MailProfile> storedMailProfile();

} // namespace quarvel::cli
