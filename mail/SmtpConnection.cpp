/*
 * Sets up libcurl handles for a mail server and puts what happened on them into words.
 * setServerOptions turns the profile into a URL, security, login and time limits, and hooks in a
 * debug callback that collects the server's replies in the caller's ServerTranscript. Once the
 * transfer has ended, the other functions read that transcript: first whether the replies could be
 * read at all, then whether the logon was accepted, or how a failure is to be described.
 */
#include "mail/SmtpConnection.h"

#include "core/FileOps.h"
#include "transfer/CertificateFile.h"
#include "transfer/CurlLibrary.h"

#include <cctype>
#include <cstdint>
#include <memory>

namespace quarvel::mail {
namespace {

// "250-SIZE 35882577" or "250 SIZE": the server's limit, or -1.
std::int64_t announcedSize(const std::string& line)
{
    // Eight characters are the shortest match, "250 SIZE"; the size test comes first so that
    // line[3] exists.
    if (line.size() < 8 || line.compare(0, 3, "250") != 0 || (line[3] != '-' && line[3] != ' '))
        return -1;
    std::string keyword = line.substr(4, 4);
    for (char& c : keyword)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The keyword must end after four letters: "250-SIZEX" is no SIZE line.
    if (keyword != "SIZE" || (line.size() > 8 && line[8] != ' '))
        return -1;
    std::int64_t limit = 0;
    // The digits start at index 9, after the blank. "250 SIZE" has none, so the loop does not run
    // and the limit is 0.
    for (std::size_t at = 9; at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
         ++at) {
        // Up to this bound, limit * 10 + 9 still fits in 64 bits; above it the next digit could
        // overflow.
        if (limit > (INT64_MAX - 9) / 10)
            return 0; // beyond any file: no limit in practice
        limit = limit * 10 + (line[at] - '0');
    }
    return limit;
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) noexcept
{
    // Only lines received from the server are taken; the commands sent, the login among them,
    // never reach the transcript.
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto& transcript = *static_cast<ServerTranscript*>(user);
    // An exception leaving this noexcept callback would end the program, so a failure is noted in
    // the transcript, where readingProblem finds it after the transfer.
    return transfer::guardedCallback(transcript.failure, 0, [&] {
        for (const std::string& line : transcript.replies.read(std::string_view(data, size))) {
            if (line.compare(0, 3, "235") == 0)
                transcript.authAccepted = true;
            // A line without SIZE gives -1 and leaves the limit as it was. When the server is
            // greeted again after STARTTLS, the later announcement replaces the earlier one.
            if (const std::int64_t limit = announcedSize(line); limit >= 0)
                transcript.sizeLimit = limit;
        }
        return 0;
    });
}

// The system's store is no file of the user's, but read the same careful way.
constexpr std::int64_t kLargestSystemBundle = 16 << 20;

// Lets a unique_ptr free the URL handle on each early return of serverUrl.
struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The server's address as a URL; libcurl refuses a host part that could
// carry anything but a host.
std::optional<std::string> serverUrl(const MailProfile& profile)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        return std::nullopt;
    const std::string port = std::to_string(profile.port);
    // "smtps" speaks TLS from the first byte. The other modes connect in plain text, and
    // CURLOPT_USE_SSL decides whether an upgrade must follow.
    const char* scheme = profile.security == MailSecurity::Tls ? "smtps" : "smtp";
    char* text = nullptr;
    // The chain stops at the first failure, so text is used only after curl_url_get has filled it.
    if (profile.port < 1 || profile.port > 65535 || profile.server.empty() ||
        curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, profile.server.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return std::nullopt;
    std::string result(text);
    // curl_url_get allocated the text, which must go back through curl_free once it is copied.
    curl_free(text);
    return result;
}

// The system's store plus the user's file: libcurl's CAINFO would replace
// the system's bundle, so both go in as one blob.
core::Status addUserCertificates(CURL* curl, transfer::CurlOptions& options,
                                 const std::string& caFile)
{
    std::string bundle;
    const auto extra = transfer::readCertificateFile(caFile);
    // The user named this file, so failing to read it ends the setup. A system bundle that cannot
    // be read is merely left out below.
    if (!extra)
        return core::Error::other("The certificate file " + caFile + " cannot be read (" +
                                  extra.error().reason + ").");
    char* systemBundle = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
        // The line break keeps the bundle's last line apart from the first line of the user's file
        // when the bundle ends without one.
        if (const auto system = core::readBoundedFile(systemBundle, kLargestSystemBundle))
            bundle = system.value() + '\n';
    }
    bundle += extra.value();
    // libcurl must take its own copy, because bundle is gone when this function returns, before
    // the transfer starts.
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    options.set(CURLOPT_CAINFO_BLOB, &blob);
    return {};
}

} // namespace

core::Status newServerHandle(CURL*& curl, const MailProfile& profile, const MailLimits& limits,
                             ServerTranscript& transcript, char* errorBuffer)
{
    // The library itself must be ready before a handle is asked of it.
    if (const core::Status& ready = transfer::curlLibrary(); !ready)
        return ready;
    curl = curl_easy_init();
    if (!curl)
        return core::Error::other("The mail connection could not be prepared (libcurl).");
    // curl is already set here, so the caller has the handle to free even when an option fails.
    return setServerOptions(curl, profile, limits, transcript, errorBuffer);
}

std::string serverName(const MailProfile& profile)
{
    return profile.server + ':' + std::to_string(profile.port);
}

core::Status setServerOptions(CURL* curl, const MailProfile& profile, const MailLimits& limits,
                              ServerTranscript& transcript, char* errorBuffer)
{
    const auto url = serverUrl(profile);
    if (!url)
        return core::Error::other("\"" + profile.server + "\" with port " +
                                  std::to_string(profile.port) + " does not name a mail server.");
    // The reader needs the login to mask it in the replies, so it is put in place before a
    // transfer can bring any.
    transcript.replies = transfer::ServerReplyReader(profile.user, profile.password);
    transfer::CurlOptions options(curl);
    options.set(CURLOPT_URL, url->c_str());
    options.set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail with CURLE_USE_SSL_FAILED when the server offers no
    // STARTTLS, rather than send the login in plain text.
    options.set(CURLOPT_USE_SSL, profile.security == MailSecurity::None
                                     ? static_cast<long>(CURLUSESSL_NONE)
                                     : static_cast<long>(CURLUSESSL_ALL));
    options.set(CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate carry the server's name, beyond the chain check above.
    options.set(CURLOPT_SSL_VERIFYHOST, 2L);
    options.set(CURLOPT_USERNAME, profile.user.c_str());
    options.set(CURLOPT_PASSWORD, profile.password.c_str());
    // Keeps libcurl from using signals for its timeouts, which do not mix with transfers on a
    // worker thread.
    options.set(CURLOPT_NOSIGNAL, 1L);
    options.set(CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    options.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.responseSeconds);
    // Together with the next option: a transfer that stays below one byte a second for
    // lowSpeedSeconds ends as timed out.
    options.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    options.set(CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    options.set(CURLOPT_ERRORBUFFER, errorBuffer);
    options.set(CURLOPT_DEBUGFUNCTION, onDebug);
    options.set(CURLOPT_DEBUGDATA, &transcript);
    // libcurl calls the debug function only when verbose is on; without it the transcript would
    // stay empty.
    options.set(CURLOPT_VERBOSE, 1L);
    if (!profile.caFile.empty()) {
        if (auto added = addUserCertificates(curl, options, profile.caFile); !added)
            return added;
    }
    // One check stands for the options set above, the certificate blob included.
    if (options.result() != CURLE_OK)
        return core::Error::other(std::string("The mail connection could not be set up (") +
                                  curl_easy_strerror(options.result()) + ").");
    return {};
}

core::Status readingProblem(const ServerTranscript& transcript, const MailProfile& profile)
{
    if (!transcript.failure.happened())
        return {};
    return core::Error::other("A reply of the mail server " + serverName(profile) +
                              " could not be read (" + transcript.failure.text() + ").");
}

std::string withServerReply(std::string text, const ServerTranscript& transcript)
{
    if (!transcript.replies.lastLine().empty())
        text += " The server's last reply: " + transcript.replies.lastLine();
    return text;
}

core::Status acceptedLogon(const ServerTranscript& transcript, const MailProfile& profile)
{
    // The flag is set by onDebug. A transfer can end without an error although no logon took
    // place, so its result alone does not prove one.
    if (transcript.authAccepted)
        return {};
    return core::Error{core::ErrorKind::LogonRefused,
                       {},
                       withServerReply("The mail server " + serverName(profile) +
                                           " accepted no logon (it offered no AUTH, or no "
                                           "user was given).",
                                       transcript),
                       core::FailedSide::Unknown,
                       transcript.replies.lastLine()};
}

core::Error describeTransferFailure(CURLcode code, const char* errorBuffer,
                                    const MailProfile& profile, const MailLimits& limits,
                                    const ServerTranscript& transcript,
                                    const std::string& failedAction)
{
    // Each case below builds its error here, so the server's last reply goes along even where the
    // text does not quote it.
    const auto failure = [&](std::string what) {
        core::Error error = core::Error::other(std::move(what));
        error.serverReply = transcript.replies.lastLine();
        return error;
    };
    const std::string server = serverName(profile);
    // The error buffer may be empty, in which case libcurl's general text for the code stands in.
    const std::string detail =
        " (" + transcript.replies.clean(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)) +
        ")";
    switch (code) {
    case CURLE_LOGIN_DENIED: {
        // The server's own line is the whole message when there is one, as it usually says why;
        // the general sentence is used only without it.
        core::Error refused = failure(transcript.replies.lastLine().empty()
                                          ? "The mail server " + server + " refused the logon."
                                          : transcript.replies.lastLine());
        refused.kind = core::ErrorKind::LogonRefused;
        return refused;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        // The port is left out because the name lookup failed before it mattered.
        return failure("The mail server " + profile.server + " was not found" + detail + ".");
    case CURLE_COULDNT_CONNECT:
        return failure("The mail server " + server + " refused the connection" + detail + ".");
    case CURLE_OPERATION_TIMEDOUT:
        return failure(withServerReply("The mail server " + server + " " +
                                           transfer::timeLimitWords(errorBuffer, limits) + detail +
                                           ".",
                                       transcript));
    // Reached in the modes that ask for CURLUSESSL_ALL, when the server cannot upgrade the
    // connection.
    case CURLE_USE_SSL_FAILED:
        return failure(withServerReply("The mail server " + server +
                                           " does not offer TLS (STARTTLS)" + detail + ".",
                                       transcript));
    case CURLE_PEER_FAILED_VERIFICATION:
        return failure("The certificate of the mail server " + server + " is not trusted" + detail +
                       ".");
    default:
        return failure(withServerReply(failedAction + detail + ".", transcript));
    }
}

} // namespace quarvel::mail
