#include "mail/MailSession.h"

#include "mail/SmtpConnection.h"

#include <csignal>
#include <memory>

namespace quarvel::mail {
namespace {

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

MailError failure(std::string what)
{
    return {kMailFailure, std::move(what)};
}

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
    return 587;
}

MailSession::MailSession(MailLimits limits)
    : m_limits(limits), m_curlReady(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
    // With NOSIGNAL libcurl leaves SIGPIPE alone; a server that hangs up
    // must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
}

MailSession::~MailSession()
{
    signOff();
    if (m_curlReady)
        curl_global_cleanup();
}

void MailSession::signOff()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    m_sessionId = 0;
}

std::optional<MailError> MailSession::signOn(const MailProfile& profile)
{
    signOff();
    m_lastReply.clear();
    m_sizeLimit.reset();
    CurlHandle curl(m_curlReady ? curl_easy_init() : nullptr);
    if (!curl)
        return failure("The mail connection could not be prepared (libcurl).");

    char errorBuffer[CURL_ERROR_SIZE] = {};
    ServerTranscript transcript;
    if (auto error = setServerOptions(curl.get(), profile, m_limits, transcript, errorBuffer))
        return error;
    CurlOptions options(curl.get());
    options.set(CURLOPT_CONNECT_ONLY, 1L);
    if (options.result() != CURLE_OK)
        return failure(std::string("The mail connection could not be set up (") +
                       curl_easy_strerror(options.result()) + ").");

    const CURLcode result = curl_easy_perform(curl.get());
    m_lastReply = transcript.lastLine;
    if (result != CURLE_OK)
        return describeTransferFailure(result, errorBuffer, profile, m_limits, transcript,
                                       "Signing on to the mail server " + serverName(profile) +
                                           " failed");
    if (!transcript.authAccepted)
        return MailError{kMailLogonFailed,
                         withServerReply("The mail server " + serverName(profile) +
                                             " accepted no logon (it offered no AUTH, or no "
                                             "user was given).",
                                         transcript)};

    // Later transfers on this handle need neither the transcript nor the
    // error buffer of this function.
    CurlOptions detach(curl.get());
    detach.set(CURLOPT_DEBUGFUNCTION, static_cast<curl_debug_callback>(nullptr));
    detach.set(CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    detach.set(CURLOPT_VERBOSE, 0L);
    detach.set(CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    if (detach.result() != CURLE_OK)
        return failure(std::string("The mail connection could not be kept (") +
                       curl_easy_strerror(detach.result()) + ").");
    m_profile = profile;
    m_curl = curl.release();
    if (transcript.sizeLimit > 0)
        m_sizeLimit = transcript.sizeLimit;
    // Each sign-on gets its own identifier; 0 stays "signed off".
    m_lastSessionId = m_lastSessionId == INT32_MAX ? 1 : m_lastSessionId + 1;
    m_sessionId = m_lastSessionId;
    return std::nullopt;
}

} // namespace quarvel::mail
