#include "ftp/UploadSession.h"

#include "ftp/HostKeyFingerprint.h"

#include "core/FileOps.h"
#include "transfer/CallbackGuard.h"
#include "transfer/CertificateFile.h"
#include "transfer/CurlLibrary.h"
#include "transfer/TimeLimits.h"

#include <algorithm>
#include <array>
#include <span>

namespace quarvel::ftp {
namespace {

constexpr long kUploadBufferBytes = 512 * 1024;

// Failures after which no later file can arrive either.
bool endsTheUpload(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSH:
    case CURLE_FAILED_INIT:
        return true;
    default:
        return false;
    }
}

bool isAnonymous(const std::string& user)
{
    std::string lower = user;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c | 0x20); });
    return user.empty() || lower == "anonymous";
}

// A quoted path for libcurl's SFTP quote commands.
std::string quoted(const std::string& path)
{
    std::string text = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + '"';
}

// Hidden, and unlike any name of a chunk set.
std::string temporaryName(const std::string& name)
{
    return "." + name + ".part";
}

// The commands as a libcurl list, or null when memory ran out (nothing is
// left allocated then).
curl_slist* commandList(const std::vector<std::string>& commands)
{
    curl_slist* list = nullptr;
    for (const std::string& command : commands) {
        curl_slist* longer = curl_slist_append(list, command.c_str());
        if (!longer) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return list;
}

template <typename T> core::Status set(CURL* easy, CURLoption option, T value)
{
    const CURLcode result = curl_easy_setopt(easy, option, value);
    if (result != CURLE_OK)
        return core::Error::invalid("libcurl", curl_easy_strerror(result));
    return {};
}

} // namespace

// One command on the session's handle: the file it reads from, if any.
class UploadSession::Command : public transfer::TransferJob
{
public:
    Command(UploadSession& session, std::string name) : m_session(session), m_name(std::move(name))
    {}

    core::Status openSource(const std::string& path, std::int64_t& length)
    {
        auto file = core::BinaryFile::openForReading(path);
        if (!file)
            return file.error();
        auto size = file.value().currentLength();
        if (!size)
            return size.error();
        length = size.value();
        m_source.emplace(std::move(file.value()));
        return {};
    }

    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* self) noexcept
    {
        auto& command = *static_cast<Command*>(self);
        return transfer::guardedCallback(
            command.m_session.m_callbackFailure, std::size_t{CURL_READFUNC_ABORT}, [&] {
                auto bytes = std::as_writable_bytes(std::span(buffer, size * count));
                auto got = command.m_source->read(bytes);
                if (!got) {
                    command.m_readError = got.error().describe();
                    return std::size_t{CURL_READFUNC_ABORT};
                }
                return got.value();
            });
    }

    CURL* easyHandle() override { return m_session.m_easy; }
    void finished(CURLcode result) override { m_session.commandEnded(m_name, result, m_readError); }

private:
    UploadSession& m_session;
    std::string m_name; // empty for the host-key check
    std::optional<core::BinaryFile> m_source;
    std::string m_readError;
};

core::Result<std::unique_ptr<UploadSession>> UploadSession::open(transfer::TransferWorker& worker,
                                                                 UploadSettings settings)
{
    if (const core::Status& ready = transfer::curlLibrary(); !ready)
        return ready.error();
    auto target = UploadTarget::parse(settings.host, settings.remoteDirectory);
    if (!target)
        return target.error();
    std::unique_ptr<UploadSession> session(
        new UploadSession(worker, std::move(settings), std::move(target.value())));
    if (const core::Status configured = session->configure(); !configured)
        return configured.error();
    return session;
}

UploadSession::UploadSession(transfer::TransferWorker& worker, UploadSettings settings,
                             UploadTarget target)
    : m_worker(worker), m_settings(std::move(settings)), m_target(std::move(target)),
      m_easy(curl_easy_init()), m_replies(m_settings.user, m_settings.password)
{}

UploadSession::~UploadSession()
{
    if (m_running) {
        m_worker.cancel(*m_running);
        m_worker.wait(*m_running);
    }
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_afterTransfer);
}

core::Status UploadSession::configure()
{
    if (!m_easy)
        return core::Error::invalid("libcurl", "no transfer handle can be made");
    const Timeouts& limits = m_settings.timeouts;
    const std::string user = m_settings.user.empty() ? "anonymous" : m_settings.user;
    core::Status status;
    const auto apply = [&](CURLoption option, auto value) {
        if (status)
            status = set(m_easy, option, value);
    };
    apply(CURLOPT_NOSIGNAL, 1L);
    apply(CURLOPT_ERRORBUFFER, m_errorText);
    apply(CURLOPT_USERNAME, user.c_str());
    apply(CURLOPT_PASSWORD, m_settings.password.c_str());
    apply(CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
    apply(CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(limits.serverResponse.count()));
    apply(CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    apply(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    apply(CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    apply(CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    apply(CURLOPT_VERBOSE, 1L); // feeds onDebug, which keeps the server's last reply
    apply(CURLOPT_DEBUGFUNCTION, &UploadSession::onDebug);
    apply(CURLOPT_DEBUGDATA, this);
    apply(CURLOPT_NOPROGRESS, 0L);
    apply(CURLOPT_XFERINFOFUNCTION, &UploadSession::onProgress);
    apply(CURLOPT_XFERINFODATA, this);
    if (m_target.scheme() == UploadTarget::Scheme::Sftp) {
        apply(CURLOPT_PROTOCOLS_STR, "sftp");
        apply(CURLOPT_SSH_AUTH_TYPES,
              static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        apply(CURLOPT_SSH_HOSTKEYFUNCTION, &UploadSession::onHostKey);
        apply(CURLOPT_SSH_HOSTKEYDATA, this);
    } else {
        apply(CURLOPT_PROTOCOLS_STR, "ftp");
        // TRY falls back to clear text silently: only when the user chose it.
        long useSsl = CURLUSESSL_ALL;
        if (m_settings.security == FtpSecurity::TlsIfOffered)
            useSsl = CURLUSESSL_TRY;
        else if (m_settings.security == FtpSecurity::None || isAnonymous(m_settings.user))
            useSsl = CURLUSESSL_NONE;
        apply(CURLOPT_USE_SSL, useSsl);
        apply(CURLOPT_SSL_VERIFYPEER, 1L);
        apply(CURLOPT_SSL_VERIFYHOST, 2L);
        // Added to the system's store (CURLOPT_CAPATH stays), never instead of it.
        if (!m_settings.caFile.empty()) {
            const auto certificates = transfer::readCertificateFile(m_settings.caFile);
            if (!certificates)
                return certificates.error();
            std::string content = certificates.value();
            curl_blob blob{content.data(), content.size(), CURL_BLOB_COPY};
            apply(CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    return status;
}

bool UploadSession::put(const std::string& localPath, const std::string& name)
{
    if (executing() || stopReason())
        return false;
    auto command = std::make_shared<Command>(*this, name);
    const auto refuse = [&](core::Error why) {
        std::lock_guard lock(m_mutex);
        m_results.push_back({name, std::move(why)});
        return true;
    };
    if (const std::string problem = remoteNameProblem(name); !problem.empty())
        return refuse(core::Error::other(problem));
    std::int64_t length = 0;
    if (const core::Status opened = command->openSource(localPath, length); !opened)
        return refuse(opened.error());

    std::vector<std::string> renameCommands;
    if (m_target.scheme() == UploadTarget::Scheme::Sftp) {
        // SFTP version 3 will not rename onto an existing name.
        const std::string finalPath = quoted(m_target.sftpPathFor(name));
        renameCommands = {"*rm " + finalPath,
                          "rename " + quoted(m_target.sftpPathFor(temporaryName(name))) + " " +
                              finalPath};
    } else {
        renameCommands = {"RNFR " + temporaryName(name), "RNTO " + name};
    }
    curl_slist* rename = commandList(renameCommands);
    curl_slist_free_all(m_afterTransfer);
    m_afterTransfer = rename;
    core::Status status;
    const auto apply = [&](CURLoption option, auto value) {
        if (status)
            status = set(m_easy, option, value);
    };
    apply(CURLOPT_URL, m_target.urlFor(temporaryName(name)).c_str());
    apply(CURLOPT_NOBODY, 0L);
    apply(CURLOPT_UPLOAD, 1L);
    apply(CURLOPT_READFUNCTION, &Command::read);
    apply(CURLOPT_READDATA, command.get());
    apply(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
    apply(CURLOPT_POSTQUOTE, m_afterTransfer);
    if (!rename || !status)
        return refuse(core::Error::other(rename ? status.error().reason : "out of memory"));
    return startCommand(std::move(command));
}

bool UploadSession::checkHostKey()
{
    // A trusted key is checked by every transfer: one that changed fails
    // there, and is never offered for trust as if it were new.
    if (executing() || m_target.scheme() != UploadTarget::Scheme::Sftp ||
        !m_settings.hostKey.empty())
        return false;
    core::Status status;
    const auto apply = [&](CURLoption option, auto value) {
        if (status)
            status = set(m_easy, option, value);
    };
    apply(CURLOPT_URL, (m_target.origin() + "/~/").c_str());
    apply(CURLOPT_UPLOAD, 0L);
    apply(CURLOPT_NOBODY, 1L);
    apply(CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
    return status && startCommand(std::make_shared<Command>(*this, std::string()));
}

bool UploadSession::startCommand(std::shared_ptr<Command> command)
{
    m_errorText[0] = '\0';
    m_bytesSent = 0;
    m_callbackFailure.clear();
    {
        std::lock_guard lock(m_mutex);
        m_replies.forgetLastLine();
    }
    m_running = m_worker.start(std::move(command));
    return true;
}

bool UploadSession::executing() const
{
    return m_running && m_worker.isExecuting(*m_running);
}

void UploadSession::waitWhileExecuting()
{
    if (m_running)
        m_worker.wait(*m_running);
}

void UploadSession::waitWhileExecuting(std::chrono::milliseconds timeout)
{
    if (m_running)
        m_worker.waitFor(*m_running, timeout);
}

std::vector<FileResult> UploadSession::results() const
{
    std::lock_guard lock(m_mutex);
    return m_results;
}

std::optional<core::Error> UploadSession::stopReason() const
{
    std::lock_guard lock(m_mutex);
    return m_stopReason;
}

std::string UploadSession::offeredHostKey() const
{
    std::lock_guard lock(m_mutex);
    return m_offeredHostKey;
}

void UploadSession::trustHostKey(const std::string& fingerprint)
{
    std::lock_guard lock(m_mutex);
    m_settings.hostKey = fingerprint;
    m_offeredHostKey.clear();
    m_stopReason.reset();
}

void UploadSession::close()
{
    m_worker.closeConnections();
}

// On the worker's thread.
void UploadSession::commandEnded(const std::string& name, CURLcode result,
                                 const std::string& readError)
{
    core::Status outcome;
    if (result != CURLE_OK)
        outcome = describeFailure(result, readError);
    std::lock_guard lock(m_mutex);
    if (!name.empty())
        m_results.push_back({name, outcome});
    if (!outcome && endsTheUpload(result))
        m_stopReason = outcome.error();
}

// Called with m_mutex free; takes it for the reply line.
core::Error UploadSession::describeFailure(CURLcode result, const std::string& readError) const
{
    std::string text;
    std::string offered;
    std::string trusted;
    std::string reply;
    {
        std::lock_guard lock(m_mutex);
        offered = m_offeredHostKey;
        trusted = m_settings.hostKey;
        reply = m_replies.lastLine();
    }
    if (m_callbackFailure.happened())
        return core::Error::other("the transfer failed inside libcurl's callback (" +
                                  m_callbackFailure.text() + ")");
    if (result == CURLE_PEER_FAILED_VERIFICATION && !offered.empty()) {
        if (trusted.empty())
            return core::Error::other("the server's host key " + offered + " is not trusted yet");
        return core::Error::other("the server's host key " + offered + " is not the trusted " +
                                  trusted +
                                  ": the key has changed, or another machine answers; nothing "
                                  "was sent");
    }
    if (!readError.empty())
        return core::Error::other(readError);
    if (result == CURLE_OPERATION_TIMEDOUT) {
        const Timeouts& limits = m_settings.timeouts;
        text = "the server " + transfer::timeLimitWords(m_errorText, {limits.connect.count(),
                                                                      limits.serverResponse.count(),
                                                                      limits.lowSpeedTime.count()});
    } else {
        text = curl_easy_strerror(result);
        if (m_errorText[0] != '\0' && text != m_errorText)
            text += ": " + m_replies.clean(m_errorText);
    }
    if (!reply.empty())
        text += " (server: " + reply + ")";
    core::Error error = core::Error::other(text);
    error.serverReply = reply;
    return error;
}

int UploadSession::onDebug(CURL*, curl_infotype type, char* data, std::size_t size,
                           void* self) noexcept
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto& session = *static_cast<UploadSession*>(self);
    return transfer::guardedCallback(session.m_callbackFailure, 0, [&] {
        std::lock_guard lock(session.m_mutex);
        session.m_replies.read(std::string_view(data, size));
        return 0;
    });
}

// A check that fails refuses the key: CURLKHMATCH_MISMATCH ends the transfer.
int UploadSession::onHostKey(void* self, int, const char* key, std::size_t length) noexcept
{
    auto& session = *static_cast<UploadSession*>(self);
    return transfer::guardedCallback(session.m_callbackFailure, int{CURLKHMATCH_MISMATCH}, [&] {
        return session.hostKeyAccepted(reinterpret_cast<const unsigned char*>(key), length)
                   ? int{CURLKHMATCH_OK}
                   : int{CURLKHMATCH_MISMATCH};
    });
}

bool UploadSession::hostKeyAccepted(const unsigned char* key, std::size_t length)
{
    const std::string offered = hostKeyFingerprint(key, length);
    std::lock_guard lock(m_mutex);
    if (!m_settings.hostKey.empty() && offered == m_settings.hostKey) {
        m_offeredHostKey.clear();
        return true;
    }
    m_offeredHostKey = offered;
    return false;
}

// Only an atomic: nothing here can throw.
int UploadSession::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t,
                              curl_off_t sent) noexcept
{
    static_cast<UploadSession*>(self)->m_bytesSent = static_cast<std::int64_t>(sent);
    return 0;
}

} // namespace quarvel::ftp
