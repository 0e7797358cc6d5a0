/*
 * Runs a single SMTP command as a worker job. prepare builds the handle and hooks in the
 * callbacks, the worker runs the transfer, and finished turns libcurl's code and the transcript
 * into the outcome. A cancel only sets an atomic flag, which the progress callback reads.
 */
#include "mail/SmtpCommand.h"

namespace quarvel::mail {

SmtpCommand::SmtpCommand(MailProfile profile, MailLimits limits, std::string command,
                         bool closeAfter)
    : m_profile(std::move(profile)), m_limits(limits), m_command(std::move(command)),
      m_closeAfter(closeAfter)
{}

SmtpCommand::~SmtpCommand()
{
    // The handle is still null when prepare never ran or libcurl gave none.
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

core::Status SmtpCommand::prepare()
{
    if (auto set = newServerHandle(m_curl, m_profile, m_limits, m_transcript, m_errorBuffer); !set)
        return set;
    transfer::CurlOptions options(m_curl);
    options.set(CURLOPT_CUSTOMREQUEST, m_command.c_str());
    options.set(CURLOPT_WRITEFUNCTION, &SmtpCommand::discardReply);
    // libcurl calls the progress function only with NOPROGRESS at 0; without it a cancel would
    // never be noticed.
    options.set(CURLOPT_NOPROGRESS, 0L);
    options.set(CURLOPT_XFERINFOFUNCTION, &SmtpCommand::onProgress);
    options.set(CURLOPT_XFERINFODATA, this);
    options.set(CURLOPT_FORBID_REUSE, m_closeAfter ? 1L : 0L);
    if (options.result() != CURLE_OK)
        return core::Error::other(std::string("The mail command could not be set up (") +
                                  curl_easy_strerror(options.result()) + ").");
    return {};
}

// The reply's text is the transcript's; nothing else wants it.
std::size_t SmtpCommand::discardReply(char*, std::size_t size, std::size_t count, void*) noexcept
{
    // Any other count would make libcurl end the transfer with a write error.
    return size * count;
}

int SmtpCommand::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    // A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<SmtpCommand*>(self)->m_cancelRequested.load() ? 1 : 0;
}

// On the worker's thread.
void SmtpCommand::finished(CURLcode result)
{
    // An unreadable reply outranks a cancel and libcurl's own result.
    if (auto read = readingProblem(m_transcript, m_profile); !read) {
        m_outcome = read;
        return;
    }
    // The command may have gone through before a cancel cut the QUIT after it.
    if (result == CURLE_ABORTED_BY_CALLBACK || m_cancelRequested.load())
        m_outcome = core::Error::cancelled("The mail connection was cancelled.");
    else if (result != CURLE_OK)
        m_outcome = describeTransferFailure(
            result, m_errorBuffer, m_profile, m_limits, m_transcript,
            "The mail server " + serverName(m_profile) + " did not take the command " + m_command);
}

} // namespace quarvel::mail
