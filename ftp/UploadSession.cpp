#include "ftp/UploadSession.h"

#include "ftp/ArrivalProof.h"
#include "ftp/HostKeyFingerprint.h"

#include "core/ChunkReader.h"
#include "core/FileOps.h"
#include "transfer/CallbackGuard.h"
#include "transfer/CertificateFile.h"
#include "transfer/CurlLibrary.h"
#include "transfer/CurlOptions.h"
#include "transfer/LingeringClose.h"
#include "transfer/SystemErrorText.h"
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

// A line break in a login field would end the FTP command and start another.
core::Status loginProblem(const UploadSettings& settings)
{
    const char* kWhy = " holds a control character (such as a line break), which could smuggle "
                       "commands to the server; nothing was sent";
    if (hasControlCharacter(settings.user))
        return core::Error::invalid("FTP user name", std::string("the user name") + kWhy);
    if (hasControlCharacter(settings.password))
        return core::Error::invalid("FTP password", std::string("the password") + kWhy);
    return {};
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

// A listing is kept in memory up to a bound that no set of 32,766 chunks
// comes near.
constexpr std::size_t kLongestListing = 64 * 1024 * 1024;
constexpr const char* kLongestListingText = "64 MiB";

// False, and nothing kept, when the listing would grow beyond its bound.
bool appendListing(std::string& text, const char* data, std::size_t bytes)
{
    if (text.size() + bytes > kLongestListing)
        return false;
    text.append(data, bytes);
    return true;
}

// Only a listing and a fetch read what they ask for: a byte that comes to
// any other step ends the transfer.
std::size_t discardBody(char*, std::size_t, std::size_t, void*) noexcept
{
    return 0;
}

// Prepares a step that sends nothing: it asks for url, reads what url
// holds only with withBody (a listing or a fetch, whose caller sets where
// it goes), then runs the after commands.
void setReceivingStep(transfer::CurlOptions& options, const std::string& url, bool withBody,
                      curl_slist* after)
{
    options.set(CURLOPT_URL, url.c_str());
    options.set(CURLOPT_UPLOAD, 0L);
    options.set(CURLOPT_NOBODY, withBody ? 0L : 1L);
    options.set(CURLOPT_QUOTE, static_cast<curl_slist*>(nullptr));
    options.set(CURLOPT_POSTQUOTE, after);
    options.set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    options.set(CURLOPT_WRITEFUNCTION, &discardBody);
    options.set(CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
}

// Why a stored file's result is a failure although it may have arrived.
core::Error sizeNotReadBack(const std::string& why)
{
    return core::Error::other("it was stored, but its size was not read back: " + why);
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

} // namespace

// One command on the session's handle: the file it reads from, if any.
// A file is stored and renamed in a first step; where an SFTP server will
// not rename onto an existing name, a second step removes the old file and
// renames again. Then its size is read back: FTP asks with MLST or SIZE in
// a step that transfers nothing; SFTP adds the file to the batch that a
// listing of the folder proves, in this command or a later one, and checks
// a file the listing does not show by libcurl's stat of it (the quote
// commands cannot stat). When the store fails with bytes sent, a last step
// removes what arrived under the temporary name instead, on a new
// connection if the old one is gone; the store's failure is the one
// reported.
class UploadSession::Command : public transfer::TransferJob
{
public:
    enum class Step
    {
        Store,
        Replace,
        CheckSize,
        RemovePart,
        ListForProof,
        StatForProof
    };

    Command(UploadSession& session, std::string name) : m_session(session), m_name(std::move(name))
    {}

    core::Status openSource(const std::string& directory, const core::SetFile& file)
    {
        core::OpenedChunk opened =
            core::openSetFile(core::joinPath(directory, file.name), file.length);
        if (!opened.file)
            return opened.error;
        auto length = opened.file->lengthAtOpen();
        if (!length)
            return length.error();
        m_length = length.value();
        m_source.emplace(std::move(*opened.file));
        return {};
    }

    std::int64_t length() const { return m_length; }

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

    static std::size_t writeListing(char* data, std::size_t size, std::size_t count,
                                    void* self) noexcept
    {
        auto& command = *static_cast<Command*>(self);
        return transfer::guardedCallback(command.m_session.m_callbackFailure, std::size_t{0}, [&] {
            return appendListing(command.m_listing, data, size * count) ? size * count : 0;
        });
    }

    CURL* easyHandle() override { return m_session.m_easy; }

    // A command that only reads back the sizes of files stored before.
    bool prepareProof() { return listForProof(); }

    bool continueAfter(CURLcode result) override
    {
        switch (m_step) {
        case Step::Store:
        case Step::Replace:
            return !m_name.empty() && afterStore(result);
        case Step::ListForProof:
            return afterListing(result);
        case Step::StatForProof:
            return afterStat(result);
        case Step::CheckSize:
        case Step::RemovePart:
            return false;
        }
        return false;
    }

    void finished(CURLcode result) override
    {
        switch (m_step) {
        case Step::RemovePart:
            m_session.commandEnded(m_name, m_storeResult, m_storeFailure);
            return;
        case Step::CheckSize:
            m_session.commandEnded(m_name, result,
                                   result == CURLE_OK
                                       ? arrivalProven(m_length, m_session.statedRemoteSize())
                                       : m_session.failureOf(result, m_readError));
            return;
        case Step::ListForProof:
        case Step::StatForProof:
            // Each file was settled as its size came back. A put's files
            // left waiting (a cancel) go to the next proof; the last proof
            // settles them all.
            if (m_name.empty()) {
                const core::Status failure = m_session.failureOf(result, {});
                failWaiting(result, sizeNotReadBack(failure ? "the check could not be started"
                                                            : failure.error().describe()));
            }
            return;
        case Step::Store:
        case Step::Replace:
            if (!m_awaitingProof)
                m_session.commandEnded(m_name, result, m_session.failureOf(result, m_readError));
            return;
        }
    }

private:
    bool sftp() const { return m_session.m_target.scheme() == UploadTarget::Scheme::Sftp; }

    bool afterStore(CURLcode result)
    {
        if (result == CURLE_OK && !sftp()) {
            m_step = Step::CheckSize;
            return m_session.prepareSizeCheck(m_name);
        }
        if (result == CURLE_OK) {
            m_awaitingProof = true;
            m_session.m_awaitingProof.add({m_name, m_length});
            return m_session.m_awaitingProof.due() && listForProof();
        }
        if (result == CURLE_QUOTE_ERROR && sftp() && m_step == Step::Store) {
            m_step = Step::Replace;
            return m_session.prepareReplacement(m_name);
        }
        m_storeResult = result;
        m_storeFailure = m_session.failureOf(result, m_readError);
        if (!m_session.mayHaveLeftAPart(result))
            return false;
        m_step = Step::RemovePart;
        return m_session.prepareRemoval(m_name);
    }

    bool listForProof()
    {
        m_step = Step::ListForProof;
        m_listing.clear();
        transfer::CurlOptions options(m_session.m_easy);
        setReceivingStep(options, m_session.m_target.urlFor(""), true, nullptr);
        options.set(CURLOPT_WRITEFUNCTION, &Command::writeListing);
        options.set(CURLOPT_WRITEDATA, this);
        return options.result() == CURLE_OK;
    }

    // A listing that failed or cut short proves nothing; each file is then
    // checked on its own, unless the connection is gone or the user
    // cancelled, which leaves the files waiting.
    bool afterListing(CURLcode result)
    {
        if (cancelled(result))
            return false;
        if (endsTheUpload(result))
            return failWaiting(result, m_session.failureOf(result, {}).error());
        m_listed = result == CURLE_OK ? filesOfLongListing(m_listing) : RemoteSizes{};
        if (result == CURLE_OK)
            m_session.m_awaitingProof.sawListing(
                static_cast<std::size_t>(std::ranges::count(m_listing, '\n')));
        m_listing.clear();
        return proveNext();
    }

    bool afterStat(CURLcode result)
    {
        if (cancelled(result))
            return false;
        const auto file = m_session.m_awaitingProof.takeFirst();
        if (!file)
            return false;
        m_session.commandEnded(file->name, result,
                               result == CURLE_OK
                                   ? arrivalProven(file->length, statedSftpSize(file->length))
                                   : m_session.failureOf(result, {}));
        if (endsTheUpload(result))
            return failWaiting(result, m_session.failureOf(result, {}).error());
        return proveNext();
    }

    // Settles the waiting files the listing shows, in order, up to the
    // first it does not, which a stat then checks.
    bool proveNext()
    {
        ProofBatch& waiting = m_session.m_awaitingProof;
        while (const auto settled = waiting.settleFirstBy(m_listed))
            m_session.commandEnded(settled->name, CURLE_OK, settled->outcome);
        const auto file = waiting.first();
        if (!file)
            return false;
        m_step = Step::StatForProof;
        transfer::CurlOptions options(m_session.m_easy);
        setReceivingStep(options, m_session.m_target.urlFor(file->name), false, nullptr);
        return options.result() == CURLE_OK;
    }

    bool failWaiting(CURLcode result, const core::Error& why)
    {
        for (const FileResult& file : m_session.m_awaitingProof.failAll(why))
            m_session.commandEnded(file.name, result, file.outcome);
        return false;
    }

    bool cancelled(CURLcode result) const
    {
        return result == CURLE_ABORTED_BY_CALLBACK && *m_session.m_abandoning;
    }

    // The size the SFTP server gave for a stored file. libcurl 7.88 says
    // "unknown" for an empty file too; an empty file was sent empty into a
    // new name, so only a size it states can contradict that.
    std::optional<std::int64_t> statedSftpSize(std::int64_t length) const
    {
        curl_off_t size = -1;
        if (curl_easy_getinfo(m_session.m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) !=
            CURLE_OK)
            return std::nullopt;
        if (size < 0)
            return length == 0 ? std::optional<std::int64_t>(0) : std::nullopt;
        return static_cast<std::int64_t>(size);
    }

    UploadSession& m_session;
    std::string m_name; // empty for a command for no file of its own
    std::optional<core::BinaryFile> m_source;
    std::int64_t m_length = 0;
    Step m_step = Step::Store;
    bool m_awaitingProof = false; // stored over SFTP; a listing settles it
    CURLcode m_storeResult = CURLE_OK;
    core::Status m_storeFailure;
    std::string m_readError;
    std::string m_listing;
    RemoteSizes m_listed;
};

// The listing of the remote folder.
class UploadSession::Listing : public transfer::TransferJob
{
public:
    Listing(UploadSession& session, bool longForm) : m_session(session), m_longForm(longForm) {}

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) noexcept
    {
        auto& listing = *static_cast<Listing*>(self);
        return transfer::guardedCallback(listing.m_session.m_callbackFailure, std::size_t{0}, [&] {
            if (appendListing(listing.m_text, data, size * count))
                return size * count;
            listing.m_overLong = true; // 0 ends the transfer
            return std::size_t{0};
        });
    }

    CURL* easyHandle() override { return m_session.m_easy; }

    // A server that does not know MLSD is asked again with LIST, whose
    // answer is read as an "ls -l" listing.
    bool continueAfter(CURLcode result) override
    {
        if (m_longForm || !m_session.refusedAsUnknown(result))
            return false;
        m_longForm = true;
        m_text.clear();
        transfer::CurlOptions options(m_session.m_easy);
        options.set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
        return static_cast<bool>(options.status());
    }

    void finished(CURLcode result) override
    {
        m_session.listingEnded(result, m_text, m_longForm, m_overLong);
    }

private:
    UploadSession& m_session;
    bool m_longForm;
    std::string m_text;
    bool m_overLong = false;
};

// A small remote file read into memory up to a limit; a longer one ends
// the transfer and is given as none.
class UploadSession::Download : public transfer::TransferJob
{
public:
    Download(UploadSession& session, std::size_t limit) : m_session(session), m_limit(limit) {}

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) noexcept
    {
        auto& download = *static_cast<Download*>(self);
        return transfer::guardedCallback(download.m_session.m_callbackFailure, std::size_t{0}, [&] {
            const std::size_t bytes = size * count;
            if (download.m_content.size() + bytes > download.m_limit) {
                download.m_tooLong = true;
                return std::size_t{0};
            }
            download.m_content.append(data, bytes);
            return bytes;
        });
    }

    CURL* easyHandle() override { return m_session.m_easy; }

    void finished(CURLcode result) override
    {
        m_session.downloadEnded(result, m_tooLong ? std::nullopt : std::optional(m_content));
    }

private:
    UploadSession& m_session;
    std::size_t m_limit;
    std::string m_content;
    bool m_tooLong = false;
};

core::Result<std::unique_ptr<UploadSession>> UploadSession::open(transfer::TransferWorker& worker,
                                                                 UploadSettings settings)
{
    if (const core::Status& ready = transfer::curlLibrary(); !ready)
        return ready.error();
    auto target = UploadTarget::parse(settings.host, settings.remoteDirectory);
    if (!target)
        return target.error();
    if (const core::Status login = loginProblem(settings); !login)
        return login.error();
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
{
    m_worker.keepForConnections(m_abandoning);
}

UploadSession::~UploadSession()
{
    if (m_running) {
        m_worker.cancel(*m_running);
        m_worker.wait(*m_running);
    }
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_afterTransfer);
    curl_slist_free_all(m_featureQuery);
}

core::Status UploadSession::configure()
{
    if (!m_easy)
        return core::Error::invalid("libcurl", "no transfer handle can be made");
    const Timeouts& limits = m_settings.timeouts;
    transfer::CurlOptions options(m_easy);
    options.set(CURLOPT_NOSIGNAL, 1L);
    options.set(CURLOPT_ERRORBUFFER, m_errorText);
    options.set(CURLOPT_USERNAME, m_settings.user.c_str());
    options.set(CURLOPT_PASSWORD, m_settings.password.c_str());
    options.set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
    options.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(limits.serverResponse.count()));
    options.set(CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    options.set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    options.set(CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    options.set(CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    options.set(CURLOPT_VERBOSE, 1L); // feeds onDebug, which keeps the server's last reply
    options.set(CURLOPT_DEBUGFUNCTION, &UploadSession::onDebug);
    options.set(CURLOPT_DEBUGDATA, this);
    options.set(CURLOPT_NOPROGRESS, 0L);
    options.set(CURLOPT_XFERINFOFUNCTION, &UploadSession::onProgress);
    options.set(CURLOPT_XFERINFODATA, this);
    options.set(CURLOPT_CLOSESOCKETFUNCTION, &transfer::closeLingering);
    options.set(CURLOPT_CLOSESOCKETDATA, m_abandoning.get());
    if (m_target.scheme() == UploadTarget::Scheme::Sftp) {
        options.set(CURLOPT_PROTOCOLS_STR, "sftp");
        options.set(CURLOPT_SSH_AUTH_TYPES,
                    static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        options.set(CURLOPT_SSH_HOSTKEYFUNCTION, &UploadSession::onHostKey);
        options.set(CURLOPT_SSH_HOSTKEYDATA, this);
    } else {
        options.set(CURLOPT_PROTOCOLS_STR, "ftp");
        // TRY falls back to clear text silently: only when the user chose it.
        long useSsl = CURLUSESSL_ALL;
        if (m_settings.security == FtpSecurity::TlsIfOffered)
            useSsl = CURLUSESSL_TRY;
        else if (m_settings.security == FtpSecurity::None || m_settings.anonymous)
            useSsl = CURLUSESSL_NONE;
        options.set(CURLOPT_USE_SSL, useSsl);
        options.set(CURLOPT_SSL_VERIFYPEER, 1L);
        options.set(CURLOPT_SSL_VERIFYHOST, 2L);
        // Added to the system's store (CURLOPT_CAPATH stays), never instead of it.
        if (!m_settings.caFile.empty()) {
            const auto certificates = transfer::readCertificateFile(m_settings.caFile);
            if (!certificates)
                return certificates.error();
            std::string content = certificates.value();
            curl_blob blob{content.data(), content.size(), CURL_BLOB_COPY};
            options.set(CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    return options.status();
}

bool UploadSession::put(const std::string& directory, const core::SetFile& file)
{
    if (executing() || stopReason())
        return false;
    const std::string& name = file.name;
    auto command = std::make_shared<Command>(*this, name);
    const auto refuse = [&](core::Error why) {
        std::lock_guard lock(m_mutex);
        m_results.push_back({name, std::move(why)});
        return true;
    };
    if (const std::string problem = remoteNameProblem(name); !problem.empty())
        return refuse(core::Error::other(problem));
    if (const core::Status opened = command->openSource(directory, file); !opened)
        return refuse(opened.error());

    const bool sftp = m_target.scheme() == UploadTarget::Scheme::Sftp;
    curl_slist* rename =
        commandList(sftp ? std::vector{sftpRename(name)}
                         : std::vector<std::string>{"RNFR " + temporaryName(name), "RNTO " + name});
    curl_slist_free_all(m_afterTransfer);
    m_afterTransfer = rename;
    // The size check asks with MLST where FEAT offers it, learnt before the
    // first file; "*": a server without FEAT offers nothing.
    const bool askFeatures = !sftp && !mlstOffered();
    if (askFeatures && !m_featureQuery)
        m_featureQuery = commandList({"*FEAT"});
    transfer::CurlOptions options(m_easy);
    options.set(CURLOPT_QUOTE, askFeatures ? m_featureQuery : nullptr);
    options.set(CURLOPT_URL, m_target.urlFor(temporaryName(name)).c_str());
    options.set(CURLOPT_NOBODY, 0L);
    options.set(CURLOPT_UPLOAD, 1L);
    options.set(CURLOPT_READFUNCTION, &Command::read);
    options.set(CURLOPT_READDATA, command.get());
    options.set(CURLOPT_WRITEFUNCTION, &discardBody); // a listing may have set its own
    options.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(command->length()));
    options.set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    options.set(CURLOPT_POSTQUOTE, m_afterTransfer);
    if (const core::Status status = options.status(); !rename || !status)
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
    return startLogin();
}

bool UploadSession::checkLogin()
{
    return !executing() && !stopReason() && startLogin();
}

// Connects and logs in, in the login folder (the remote folder may not be
// there before the first upload makes it), and transfers nothing.
bool UploadSession::startLogin()
{
    transfer::CurlOptions options(m_easy);
    const bool sftp = m_target.scheme() == UploadTarget::Scheme::Sftp;
    setReceivingStep(options, m_target.origin() + (sftp ? "/~/" : "/"), false, nullptr);
    return options.status() && startCommand(std::make_shared<Command>(*this, std::string()));
}

bool UploadSession::list()
{
    if (executing() || stopReason())
        return false;
    const bool sftp = m_target.scheme() == UploadTarget::Scheme::Sftp;
    auto listing = std::make_shared<Listing>(*this, sftp);
    transfer::CurlOptions options(m_easy);
    setReceivingStep(options, m_target.urlFor(""), true, nullptr);
    if (!sftp)
        options.set(CURLOPT_CUSTOMREQUEST, "MLSD");
    options.set(CURLOPT_WRITEFUNCTION, &Listing::write);
    options.set(CURLOPT_WRITEDATA, listing.get());
    if (const core::Status status = options.status(); !status) {
        std::lock_guard lock(m_mutex);
        m_remoteFiles = status.error();
        return false;
    }
    return startCommand(std::move(listing));
}

bool UploadSession::proveArrivals()
{
    if (executing() || m_awaitingProof.empty())
        return false;
    const auto stopped = stopReason();
    auto command = std::make_shared<Command>(*this, std::string());
    if ((stopped && stopped->kind != core::ErrorKind::Cancelled) || !command->prepareProof()) {
        const core::Error why = sizeNotReadBack(stopped ? "the upload ended first"
                                                        : "the listing could not be asked for");
        for (const FileResult& file : m_awaitingProof.failAll(why)) {
            std::lock_guard lock(m_mutex);
            m_results.push_back(file);
        }
        return false;
    }
    *m_abandoning = false;
    return startCommand(std::move(command));
}

core::Result<RemoteSizes> UploadSession::remoteFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteFiles;
}

bool UploadSession::fetch(const std::string& name, std::size_t limit)
{
    if (executing() || stopReason())
        return false;
    auto download = std::make_shared<Download>(*this, limit);
    transfer::CurlOptions options(m_easy);
    setReceivingStep(options, m_target.urlFor(name), true, nullptr);
    options.set(CURLOPT_WRITEFUNCTION, &Download::write);
    options.set(CURLOPT_WRITEDATA, download.get());
    if (const core::Status status = options.status(); !status) {
        std::lock_guard lock(m_mutex);
        m_fetched = status.error();
        return false;
    }
    return startCommand(std::move(download));
}

core::Result<std::optional<std::string>> UploadSession::fetched() const
{
    std::lock_guard lock(m_mutex);
    return m_fetched;
}

// On the worker's thread. content is none for a file over the limit.
void UploadSession::downloadEnded(CURLcode result, std::optional<std::string> content)
{
    // No such file or folder yet, or a file over the limit, is none;
    // anything else fails.
    core::Result<std::optional<std::string>> fetched = std::optional<std::string>();
    if (result == CURLE_OK)
        fetched = std::move(content);
    else if (content && result != CURLE_REMOTE_ACCESS_DENIED &&
             result != CURLE_REMOTE_FILE_NOT_FOUND)
        fetched = describeFailure(result, {});
    std::lock_guard lock(m_mutex);
    if (!fetched && endsTheUpload(result))
        m_stopReason = fetched.error();
    m_fetched = std::move(fetched);
}

// On the worker's thread.
void UploadSession::listingEnded(CURLcode result, const std::string& text, bool longForm,
                                 bool overLong)
{
    core::Result<RemoteSizes> files = RemoteSizes{};
    if (overLong) {
        files = core::Error::other(std::string("the listing exceeded its limit of ") +
                                   kLongestListingText + ", which no chunk set comes near");
    } else if (result == CURLE_OK) {
        files = longForm ? filesOfLongListing(text) : filesOfMlsd(text);
    } else if (result != CURLE_REMOTE_ACCESS_DENIED && result != CURLE_REMOTE_FILE_NOT_FOUND) {
        // A folder that is not there yet holds nothing; anything else fails.
        files = describeFailure(result, {});
    }
    std::lock_guard lock(m_mutex);
    if (!files && endsTheUpload(result))
        m_stopReason = files.error();
    m_remoteFiles = std::move(files);
}

bool UploadSession::startCommand(std::shared_ptr<transfer::TransferJob> command)
{
    m_errorText[0] = '\0';
    m_bytesSent = 0;
    m_callbackFailure.clear();
    {
        std::lock_guard lock(m_mutex);
        m_replies.forgetLastLine();
        m_proofReplies.forgetSize();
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

void UploadSession::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopReason)
            m_stopReason = core::Error::cancelled("the upload was cancelled");
    }
    *m_abandoning = true;
    if (m_running)
        m_worker.cancel(*m_running);
}

bool UploadSession::removePartial(const std::string& name)
{
    if (executing() || !remoteNameProblem(name).empty())
        return false;
    *m_abandoning = false;
    return prepareRemoval(name) && startCommand(std::make_shared<Command>(*this, std::string()));
}

// Deletes name's temporary file, in a step that transfers nothing. "*": a
// server that holds no such file is no failure.
bool UploadSession::prepareRemoval(const std::string& name)
{
    return prepareCommandsOnly({m_target.scheme() == UploadTarget::Scheme::Sftp
                                    ? "*rm " + quoted(m_target.sftpPathFor(temporaryName(name)))
                                    : "*DELE " + temporaryName(name)});
}

// SFTP version 3 will not rename onto an existing name: that file goes
// first. "*": another client may have removed it meanwhile.
bool UploadSession::prepareReplacement(const std::string& name)
{
    return prepareCommandsOnly({"*rm " + quoted(m_target.sftpPathFor(name)), sftpRename(name)});
}

bool UploadSession::prepareCommandsOnly(const std::vector<std::string>& commands)
{
    curl_slist* list = commandList(commands);
    if (!list)
        return false;
    curl_slist_free_all(m_afterTransfer);
    m_afterTransfer = list;
    transfer::CurlOptions options(m_easy);
    setReceivingStep(options, m_target.urlFor(""), false, m_afterTransfer);
    return options.result() == CURLE_OK;
}

std::string UploadSession::sftpRename(const std::string& name) const
{
    return "rename " + quoted(m_target.sftpPathFor(temporaryName(name))) + " " +
           quoted(m_target.sftpPathFor(name));
}

// A cancel is left to the caller, which removes the part once the dropped
// connection is gone; a silent server would only keep the removal waiting.
// libcurl ends a listing command the server refused as
// CURLE_FTP_COULDNT_RETR_FILE; 500, 502 and 504 say it is not known.
bool UploadSession::refusedAsUnknown(CURLcode result) const
{
    long code = 0;
    return result == CURLE_FTP_COULDNT_RETR_FILE &&
           curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
           (code == 500 || code == 502 || code == 504);
}

bool UploadSession::mayHaveLeftAPart(CURLcode result) const
{
    return m_bytesSent > 0 && result != CURLE_OPERATION_TIMEDOUT &&
           !(result == CURLE_ABORTED_BY_CALLBACK && *m_abandoning);
}

void UploadSession::close()
{
    m_worker.closeConnections();
}

std::optional<std::int64_t> UploadSession::statedRemoteSize() const
{
    std::lock_guard lock(m_mutex);
    return m_proofReplies.statedSize();
}

std::optional<bool> UploadSession::mlstOffered() const
{
    std::lock_guard lock(m_mutex);
    return m_proofReplies.mlstOffered();
}

// On the worker's thread, after the file was stored and renamed: a step
// that transfers nothing and reads the file's size back over FTP.
bool UploadSession::prepareSizeCheck(const std::string& name)
{
    return prepareCommandsOnly({sizeCommand(mlstOffered().value_or(false), name)});
}

core::Status UploadSession::failureOf(CURLcode result, const std::string& readError) const
{
    if (result == CURLE_ABORTED_BY_CALLBACK && *m_abandoning)
        return core::Error::cancelled("cancelled while it was sent");
    if (result != CURLE_OK)
        return describeFailure(result, readError);
    return {};
}

// On the worker's thread.
void UploadSession::commandEnded(const std::string& name, CURLcode result, core::Status outcome)
{
    std::lock_guard lock(m_mutex);
    if (!name.empty())
        m_results.push_back({name, outcome});
    // A command for no file (a login check) fails for the whole upload;
    // the first reason to stop stays the one given.
    if (!outcome && !m_stopReason && (endsTheUpload(result) || name.empty()))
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
            text += ": " + m_replies.clean(transfer::withSystemErrorTexts(m_errorText));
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
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    auto& session = *static_cast<UploadSession*>(self);
    return transfer::guardedCallback(session.m_callbackFailure, 0, [&] {
        const std::string_view text(data, size);
        std::lock_guard lock(session.m_mutex);
        if (type == CURLINFO_HEADER_OUT) {
            session.m_proofReplies.sent(text);
            return 0;
        }
        session.m_proofReplies.received(text);
        session.m_replies.read(text);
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

// Only an atomic: nothing here can throw. A command's later step (the size
// check, a removal) sends nothing; the bytes of its store stay counted.
int UploadSession::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t,
                              curl_off_t sent) noexcept
{
    if (sent > 0)
        static_cast<UploadSession*>(self)->m_bytesSent = static_cast<std::int64_t>(sent);
    return 0;
}

} // namespace quarvel::ftp
