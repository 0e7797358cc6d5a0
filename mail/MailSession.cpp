#include "MailSession.h"

#include <curl/curl.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>

namespace quarvel::mail {
namespace {

// Server lines are outside input: no control characters, a sane length,
// and never the password, should a server echo it.
std::string cleanReplyLine(std::string line, const std::string& password)
{
    std::string clean;
    for (const char c : line)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            clean += c;
    if (!password.empty()) {
        for (auto at = clean.find(password); at != std::string::npos; at = clean.find(password))
            clean.replace(at, password.size(), "***");
    }
    constexpr std::size_t kLongest = 300;
    if (clean.size() > kLongest)
        clean.resize(kLongest);
    return clean;
}

// What the server said during the logon, read by the debug callback:
// libcurl's error buffer stays empty for a refused login.
struct Transcript
{
    const std::string* password;
    std::string lastLine;
    bool authAccepted = false;
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto& transcript = *static_cast<Transcript*>(user);
    std::istringstream lines(std::string(data, size));
    for (std::string line; std::getline(lines, line);) {
        line = cleanReplyLine(line, *transcript.password);
        if (line.empty())
            continue;
        transcript.lastLine = line;
        if (line.compare(0, 3, "235") == 0)
            transcript.authAccepted = true;
    }
    return 0;
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return content.str();
}

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// Builds up a handle's options and keeps the first failure.
class Options
{
public:
    explicit Options(CURL* curl) : m_curl(curl) {}
    template <typename Value> void set(CURLoption option, Value value)
    {
        if (m_result == CURLE_OK)
            m_result = curl_easy_setopt(m_curl, option, value);
    }
    CURLcode result() const { return m_result; }

private:
    CURL* m_curl;
    CURLcode m_result = CURLE_OK;
};

std::string serverName(const MailProfile& profile)
{
    return profile.server + ':' + std::to_string(profile.port);
}

MailError failure(std::string what)
{
    return {kMailFailure, std::move(what)};
}

// The server's address as a URL; libcurl refuses a host part that could
// carry anything but a host.
std::optional<std::string> serverUrl(const MailProfile& profile)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        return std::nullopt;
    const std::string port = std::to_string(profile.port);
    const char* scheme = profile.security == MailSecurity::Tls ? "smtps" : "smtp";
    char* text = nullptr;
    if (profile.port < 1 || profile.port > 65535 || profile.server.empty() ||
        curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, profile.server.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

// The system's store plus the user's file: libcurl's CAINFO would replace
// the system's bundle, so both go in as one blob.
std::optional<MailError> addUserCertificates(CURL* curl, Options& options,
                                             const std::string& caFile)
{
    std::string bundle;
    const auto extra = readFile(caFile);
    if (!extra)
        return failure("The certificate file " + caFile + " cannot be read.");
    char* systemBundle = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
        if (const auto system = readFile(systemBundle))
            bundle = *system + '\n';
    }
    bundle += *extra;
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    options.set(CURLOPT_CAINFO_BLOB, &blob);
    return std::nullopt;
}

std::string withServerReply(std::string text, const Transcript& transcript)
{
    if (!transcript.lastLine.empty())
        text += " The server's last reply: " + transcript.lastLine;
    return text;
}

MailError describeFailure(CURLcode code, const char* errorBuffer, const MailProfile& profile,
                          const MailLimits& limits, const Transcript& transcript)
{
    const std::string server = serverName(profile);
    const std::string detail =
        std::string(" (") + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)) + ")";
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return {kMailLogonFailed, transcript.lastLine.empty()
                                      ? "The mail server " + server + " refused the logon."
                                      : transcript.lastLine};
    case CURLE_COULDNT_RESOLVE_HOST:
        return failure("The mail server " + profile.server + " was not found" + detail + ".");
    case CURLE_COULDNT_CONNECT:
        return failure("The mail server " + server + " refused the connection" + detail + ".");
    case CURLE_OPERATION_TIMEDOUT:
        return failure(withServerReply("The mail server " + server + " did not answer within " +
                                           std::to_string(limits.responseSeconds) + " seconds" +
                                           detail + ".",
                                       transcript));
    case CURLE_USE_SSL_FAILED:
        return failure(withServerReply("The mail server " + server +
                                           " does not offer TLS (STARTTLS)" + detail + ".",
                                       transcript));
    case CURLE_PEER_FAILED_VERIFICATION:
        return failure("The certificate of the mail server " + server + " is not trusted" + detail +
                       ".");
    default:
        return failure(withServerReply(
            "Signing on to the mail server " + server + " failed" + detail + ".", transcript));
    }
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
    const auto url = serverUrl(profile);
    if (!url)
        return failure("\"" + profile.server + "\" with port " + std::to_string(profile.port) +
                       " does not name a mail server.");
    CurlHandle curl(m_curlReady ? curl_easy_init() : nullptr);
    if (!curl)
        return failure("The mail connection could not be prepared (libcurl).");

    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transcript transcript{&profile.password, {}, false};
    Options options(curl.get());
    options.set(CURLOPT_URL, url->c_str());
    options.set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    options.set(CURLOPT_CONNECT_ONLY, 1L);
    options.set(CURLOPT_USE_SSL, profile.security == MailSecurity::None
                                     ? static_cast<long>(CURLUSESSL_NONE)
                                     : static_cast<long>(CURLUSESSL_ALL));
    options.set(CURLOPT_SSL_VERIFYPEER, 1L);
    options.set(CURLOPT_SSL_VERIFYHOST, 2L);
    options.set(CURLOPT_USERNAME, profile.user.c_str());
    options.set(CURLOPT_PASSWORD, profile.password.c_str());
    options.set(CURLOPT_NOSIGNAL, 1L);
    options.set(CURLOPT_CONNECTTIMEOUT, m_limits.connectSeconds);
    options.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, m_limits.responseSeconds);
    options.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    options.set(CURLOPT_LOW_SPEED_TIME, m_limits.lowSpeedSeconds);
    options.set(CURLOPT_ERRORBUFFER, errorBuffer);
    options.set(CURLOPT_DEBUGFUNCTION, onDebug);
    options.set(CURLOPT_DEBUGDATA, &transcript);
    options.set(CURLOPT_VERBOSE, 1L);
    if (!profile.caFile.empty()) {
        if (auto error = addUserCertificates(curl.get(), options, profile.caFile))
            return error;
    }
    if (options.result() != CURLE_OK)
        return failure(std::string("The mail connection could not be set up (") +
                       curl_easy_strerror(options.result()) + ").");

    const CURLcode result = curl_easy_perform(curl.get());
    m_lastReply = transcript.lastLine;
    if (result != CURLE_OK)
        return describeFailure(result, errorBuffer, profile, m_limits, transcript);
    if (!transcript.authAccepted)
        return MailError{kMailLogonFailed,
                         withServerReply("The mail server " + serverName(profile) +
                                             " accepted no logon (it offered no AUTH, or no "
                                             "user was given).",
                                         transcript)};

    // Later transfers on this handle need neither the transcript nor the
    // error buffer of this function.
    Options detach(curl.get());
    detach.set(CURLOPT_DEBUGFUNCTION, static_cast<curl_debug_callback>(nullptr));
    detach.set(CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    detach.set(CURLOPT_VERBOSE, 0L);
    detach.set(CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    if (detach.result() != CURLE_OK)
        return failure(std::string("The mail connection could not be kept (") +
                       curl_easy_strerror(detach.result()) + ").");
    m_profile = profile;
    m_curl = curl.release();
    // Each sign-on gets its own identifier; 0 stays "signed off".
    m_lastSessionId = m_lastSessionId == INT32_MAX ? 1 : m_lastSessionId + 1;
    m_sessionId = m_lastSessionId;
    return std::nullopt;
}

} // namespace quarvel::mail
