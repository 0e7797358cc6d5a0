#pragma once

#include "mail/Base64FileStream.h"
#include "mail/MailError.h"
#include "mail/MailLimits.h"
#include "mail/MailMessage.h"
#include "mail/MailProfile.h"
#include "mail/SmtpConnection.h"
#include "transfer/TransferJob.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarvel::mail {

// One message on its way to the server, as a job for the transfer worker:
// on a connection made from the signed-on session's profile (libcurl lends
// a connect-only connection to no transfer), or on the worker's open one
// to that server when keepConnection is set, MAIL FROM with
// SIZE= where the server takes it, RCPT TO, and DATA with a MIME body
// (libcurl's MIME API) whose attachments are base64-encoded while they
// stream from disk. The owner starts it, polls it and may cancel it.
class MessageDelivery final : public transfer::TransferJob
{
public:
    // keepConnection: the connection stays open for the next job (which
    // must close it, see SmtpCommand); otherwise it ends with this message.
    MessageDelivery(MailProfile profile, MailMessage message, MailLimits limits = {},
                    bool keepConnection = false);
    ~MessageDelivery() override;
    MessageDelivery(const MessageDelivery&) = delete;
    MessageDelivery& operator=(const MessageDelivery&) = delete;

    // Checks both addresses, opens every attachment and sets up the
    // transfer. When it fails nothing has been sent and the job must not
    // be started.
    core::Status prepare();

    CURL* easyHandle() override { return m_curl; }
    void finished(CURLcode result) override;

    // Bytes of the message sent so far and the message's whole size, while
    // it runs (0 until the server has taken the envelope).
    std::int64_t bytesSent() const { return m_bytesSent.load(); }
    std::int64_t bytesToSend() const { return m_bytesToSend.load(); }
    // Stops the transfer from within: libcurl waits for the server's
    // verdict on a message inside a blocking loop that the worker's cancel
    // does not reach, but that still calls the progress callback.
    void requestCancel() { m_cancelRequested.store(true); }

    // How the send ended: ok when the server took the message, Cancelled
    // after a cancel, LogonRefused for a refused logon, a failure with the
    // server's reply otherwise. Read once the worker no longer runs the job.
    const core::Status& outcome() const { return m_outcome; }
    const std::string& lastServerReply() const { return m_transcript.replies.lastLine(); }

private:
    // What libcurl's part callbacks are given: the stream, and where a
    // failure inside them is noted.
    struct PartSource
    {
        Base64FileStream* stream;
        transfer::CallbackFailure* failure;
    };

    core::Status buildBody();
    static std::size_t readPart(char* buffer, std::size_t size, std::size_t count,
                                void* source) noexcept;
    static int seekPart(void* source, curl_off_t offset, int origin) noexcept;
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t total,
                          curl_off_t sent) noexcept;

    MailProfile m_profile;
    MailMessage m_message;
    MailLimits m_limits;
    bool m_keepConnection;
    CURL* m_curl = nullptr;
    curl_mime* m_mime = nullptr;
    curl_slist* m_headers = nullptr;
    curl_slist* m_recipients = nullptr;
    std::vector<std::unique_ptr<Base64FileStream>> m_attachments; // in m_message's order
    std::vector<PartSource> m_partSources;                        // one per attachment
    transfer::CallbackFailure m_callbackFailure;
    ServerTranscript m_transcript;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    std::atomic<std::int64_t> m_bytesSent{0};
    std::atomic<std::int64_t> m_bytesToSend{0};
    std::atomic<bool> m_cancelRequested{false};
    core::Status m_outcome;
};

} // namespace quarvel::mail
