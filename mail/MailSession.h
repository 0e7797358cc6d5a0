#pragma once

#include "mail/MailError.h"
#include "mail/MailLimits.h"
#include "mail/MailProfile.h"

#include <cstdint>
#include <string>

typedef void CURL;

namespace quarvel::mail {

// One authenticated connection to an SMTP server, opened through libcurl:
// greeting, EHLO, STARTTLS or implicit TLS, AUTH. The session identifier is
// non-zero while signed on and 0 otherwise. The open connection and its
// profile stay with the session, for the messages sent through it later.
class MailSession
{
public:
    explicit MailSession(MailLimits limits = {});
    ~MailSession();
    MailSession(const MailSession&) = delete;
    MailSession& operator=(const MailSession&) = delete;

    // Signs on with profile, first signing off an open session. A logon
    // counts only when the server answered 235 to AUTH. On failure a
    // LogonRefused error with the server's reply, or one saying what failed
    // (connection, certificate, TLS, time-out).
    core::Status signOn(const MailProfile& profile);
    // Closes the connection; the identifier is 0 afterwards.
    void signOff();

    std::int32_t sessionId() const { return m_sessionId; }
    // The profile signed on with, password included.
    const MailProfile& profile() const { return m_profile; }
    // The open, authenticated connection (libcurl's handle, owned here),
    // or null when signed off. A sender may use it with curl_easy_send and
    // curl_easy_recv, or take its profile to open its own transfers.
    CURL* connection() const { return m_curl; }
    const MailLimits& limits() const { return m_limits; }
    // The last line the server sent, for messages about failures.
    const std::string& lastServerReply() const { return m_lastReply; }

private:
    MailLimits m_limits;
    MailProfile m_profile;
    CURL* m_curl = nullptr;
    std::int32_t m_sessionId = 0;
    std::int32_t m_lastSessionId = 0;
    std::string m_lastReply;
};

} // namespace quarvel::mail
