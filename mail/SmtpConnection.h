#pragma once

#include "mail/MailError.h"
#include "mail/MailLimits.h"
#include "mail/MailProfile.h"
#include "transfer/CallbackGuard.h"
#include "transfer/CurlOptions.h"
#include "transfer/ServerReply.h"

#include <curl/curl.h>

#include <cstdint>
#include <string>

namespace quarvel::mail {

// What the server said on one connection, kept by the debug callback:
// libcurl's error buffer stays empty for a refused login. Written on the
// thread that runs the transfer, read once it has ended.
struct ServerTranscript
{
    transfer::ServerReplyReader replies; // cleaned, the login's secrets masked
    transfer::CallbackFailure failure;   // the debug callback could not read a reply
    bool authAccepted = false;           // the server answered 235
    // The SIZE its EHLO reply announced (RFC 1870): -1 when none, 0 for
    // "no fixed limit".
    std::int64_t sizeLimit = -1;
};

// Points curl at the profile's server with its security, login, the user's
// extra certificates, the limits and a debug callback that fills
// transcript. transcript and errorBuffer (CURL_ERROR_SIZE bytes) must
// outlive every transfer of the handle.
core::Status setServerOptions(CURL* curl, const MailProfile& profile, const MailLimits& limits,
                              ServerTranscript& transcript, char* errorBuffer);

// A new handle in curl (which the caller frees, also after a failure) set
// up by setServerOptions.
core::Status newServerHandle(CURL*& curl, const MailProfile& profile, const MailLimits& limits,
                             ServerTranscript& transcript, char* errorBuffer);

// "server:port", as messages name the server.
std::string serverName(const MailProfile& profile);

// A failure of a transfer with the profile's server, in words: refused
// logons as LogonRefused with the server's reply, connection faults by
// their kind, anything else as failedAction with libcurl's text and the
// server's last reply.
core::Error describeTransferFailure(CURLcode code, const char* errorBuffer,
                                    const MailProfile& profile, const MailLimits& limits,
                                    const ServerTranscript& transcript,
                                    const std::string& failedAction);

// A reply that the debug callback could not read (out of memory) ends the
// transfer's outcome as failed, saying so; ok otherwise.
core::Status readingProblem(const ServerTranscript& transcript, const MailProfile& profile);

// A sign-on counts only when the server answered 235 to AUTH: a
// LogonRefused error with the server's last reply otherwise.
core::Status acceptedLogon(const ServerTranscript& transcript, const MailProfile& profile);

// text followed by the server's last reply, when there was one.
std::string withServerReply(std::string text, const ServerTranscript& transcript);

} // namespace quarvel::mail
