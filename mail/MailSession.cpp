/*
 * Opens an SMTP connection with libcurl, logs on and keeps the handle for later use. signOn()
 * works on a local handle and hands it to the session only after the last check has passed, so a
 * failed attempt leaves the session signed off. Signing off, a new sign-on and the destructor
 * share one clean-up path.
 */
#include "mail/MailSession.h"

#include "mail/SmtpConnection.h"
#include "transfer/CurlLibrary.h"

#include <memory>

namespace quarvel::mail {
namespace {

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

} // namespace

int defaultMailPort(MailSecurity security)
{
    switch (security) {
    case MailSecurity::Tls:
        return 465;
    case MailSecurity::None:
        return 25;
    case MailSecurity::StartTls:
        break;
    }
    // Reached by StartTls through its break, and by a value outside the enumeration.
    return 587;
}

MailSession::MailSession(MailLimits limits) : m_limits(limits) {}

MailSession::~MailSession()
{
    signOff();
}

// May be called when already signed off. m_profile and m_lastSessionId stay, so signOn(profile())
// still works and the numbering goes on.
void MailSession::signOff()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    m_sessionId = 0;
}

core::Status MailSession::signOn(const MailProfile& profile)
{
    signOff();
    m_lastReply.clear();
    if (const core::Status& ready = transfer::curlLibrary(); !ready)
        return ready;
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return core::Error::other("The mail connection could not be prepared (libcurl).");

    char errorBuffer[CURL_ERROR_SIZE] = {};
    ServerTranscript transcript;
    if (auto set = setServerOptions(curl.get(), profile, m_limits, transcript, errorBuffer); !set)
        return set;
    transfer::CurlOptions options(curl.get());
    // libcurl connects and logs on but transfers no message; the handle then keeps the connection.
    options.set(CURLOPT_CONNECT_ONLY, 1L);
    if (options.result() != CURLE_OK)
        return core::Error::other(std::string("The mail connection could not be set up (") +
                                  curl_easy_strerror(options.result()) + ").");

    const CURLcode result = curl_easy_perform(curl.get());
    // Stored before the checks below, so lastServerReply() also serves a failed sign-on.
    m_lastReply = transcript.replies.lastLine();
    if (auto read = readingProblem(transcript, profile); !read)
        return read;
    if (result != CURLE_OK)
        return describeTransferFailure(result, errorBuffer, profile, m_limits, transcript,
                                       "Signing on to the mail server " + serverName(profile) +
                                           " failed");
    if (auto accepted = acceptedLogon(transcript, profile); !accepted)
        return accepted;

    // Later transfers on this handle need neither the transcript nor the
    // error buffer of this function.
    transfer::CurlOptions detach(curl.get());
    detach.set(CURLOPT_DEBUGFUNCTION, static_cast<curl_debug_callback>(nullptr));
    detach.set(CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    detach.set(CURLOPT_VERBOSE, 0L);
    detach.set(CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    if (detach.result() != CURLE_OK)
        return core::Error::other(std::string("The mail connection could not be kept (") +
                                  curl_easy_strerror(detach.result()) + ").");
    // Copied before release(): if the copy throws, curl still owns the connection and closes it.
    m_profile = profile;
    m_curl = curl.release();
    // Each sign-on gets its own identifier; 0 stays "signed off".
    m_lastSessionId = m_lastSessionId == INT32_MAX ? 1 : m_lastSessionId + 1;
    // The first sign-on gets 1; after INT32_MAX comes 1 again, as adding would overflow.
    m_sessionId = m_lastSessionId;
    return {};
}

} // namespace quarvel::mail
