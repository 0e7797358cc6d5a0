#pragma once

#include "mail/MailLimits.h"
#include "mail/MailProfile.h"
#include "mail/SmtpConnection.h"
#include "transfer/TransferJob.h"

#include <atomic>
#include <string>

namespace quarvel::mail {

// One command without a message (RSET, NOOP) on the profile's server, as a
// job for the transfer worker. It takes the worker's open connection to
// that server when there is one, or opens and signs on a new one, which
// stays open for the next job unless closeAfter asks to end it (QUIT, with
// this job's limits and cancel).
class SmtpCommand final : public transfer::TransferJob
{
public:
    SmtpCommand(MailProfile profile, MailLimits limits, std::string command, bool closeAfter);
    ~SmtpCommand() override;
    SmtpCommand(const SmtpCommand&) = delete;
    SmtpCommand& operator=(const SmtpCommand&) = delete;

    // Sets up the transfer; when it fails the job must not be started.
    core::Status prepare();

    CURL* easyHandle() override { return m_curl; }
    void finished(CURLcode result) override;
    // As MessageDelivery::requestCancel: reaches a QUIT that hangs.
    void requestCancel() { m_cancelRequested.store(true); }

    // A command carries no message: nothing to count.
    std::int64_t bytesSent() const { return 0; }
    std::int64_t bytesToSend() const { return 0; }
    // Read once the worker no longer runs the job.
    const core::Status& outcome() const { return m_outcome; }
    // What the server said; a job that took an open connection saw no
    // sign-on (no SIZE, no 235). Read once the worker no longer runs the job.
    const ServerTranscript& transcript() const { return m_transcript; }

private:
    static std::size_t discardReply(char*, std::size_t size, std::size_t count, void*) noexcept;
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept;

    MailProfile m_profile;
    MailLimits m_limits;
    std::string m_command;
    bool m_closeAfter;
    CURL* m_curl = nullptr;
    ServerTranscript m_transcript;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    std::atomic<bool> m_cancelRequested{false};
    core::Status m_outcome;
};

} // namespace quarvel::mail
