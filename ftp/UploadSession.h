#pragma once

#include "core/Error.h"
#include "core/SetFiles.h"
#include "ftp/FileResult.h"
#include "ftp/ProofBatch.h"
#include "ftp/ProofReplies.h"
#include "ftp/RemoteListing.h"
#include "ftp/UploadSettings.h"
#include "ftp/UploadTarget.h"
#include "transfer/CallbackGuard.h"
#include "transfer/ServerReply.h"
#include "transfer/TransferWorker.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::ftp {

// The transfer control of an upload: one easy handle, so one connection and
// one login serve the whole set. A command is started and then polled; only
// one runs at a time. Each file travels under a temporary name and is renamed
// once complete, so a failed transfer never leaves a truncated file under
// its name; then the server's size of it is read back, and a file is
// counted as arrived only when that size is the local one. FTP reads each
// size back at once; SFTP reads a batch of them with one listing of the
// folder, so a file's result may come some files later, and the last batch
// when proveArrivals() is called.
class UploadSession
{
public:
    // Checks the settings (host, remote folder, security) before anything is
    // sent.
    static core::Result<std::unique_ptr<UploadSession>> open(transfer::TransferWorker& worker,
                                                             UploadSettings settings);
    // Cancels a running command and waits for it.
    ~UploadSession();
    UploadSession(const UploadSession&) = delete;
    UploadSession& operator=(const UploadSession&) = delete;

    const UploadTarget& target() const { return m_target; }

    // Starts sending file of the set in directory under its name, read from
    // the one open that checked it (core::openSetFile): a file that fails
    // the check fails without a byte sent. False, and nothing started,
    // while a command runs or once the session has stopped.
    bool put(const std::string& directory, const core::SetFile& file);
    // SFTP without a trusted key: starts a connection that only learns the
    // server's host key, which offeredHostKey() then gives. False, and
    // nothing started, for FTP or when a key is trusted already.
    bool checkHostKey();
    // Starts a connection and login that sends nothing; a failure becomes
    // stopReason(). False, and nothing started, while a command runs or
    // once the session has stopped.
    bool checkLogin();
    // Starts listing the files of the remote folder, which remoteFiles()
    // then gives. False, and nothing started, while a command runs or once
    // the session has stopped.
    bool list();
    // Starts reading back the sizes of files that were stored but whose
    // results wait for it (SFTP); a file whose size cannot be read then
    // (the command is cancelled, say) fails. False, and nothing started,
    // when none waits or a command runs. After an upload that stopped for
    // another reason than a cancel, the waiting files fail at once
    // instead: a server that went silent would only keep the user waiting
    // again.
    bool proveArrivals();
    // What the last listing found: no files when the folder is not there
    // yet, an error when the listing failed.
    core::Result<RemoteSizes> remoteFiles() const;
    // Starts reading the remote file name, up to limit bytes, which
    // fetched() then gives. False, and nothing started, while a command
    // runs or once the session has stopped.
    bool fetch(const std::string& name, std::size_t limit);
    // What the last fetch read: the file's bytes; nothing when the server
    // holds no such file, or one longer than the limit; an error when the
    // download failed.
    core::Result<std::optional<std::string>> fetched() const;
    bool executing() const;
    // Blocks until the running command has ended; for callers without a window.
    void waitWhileExecuting();
    // Blocks until the running command has ended or timeout has passed, so
    // that a window can wait between two turns of its event loop.
    void waitWhileExecuting(std::chrono::milliseconds timeout);

    // How the files started so far ended, in the order their ends became
    // known: the running one, and those whose sizes wait to be read back,
    // are not there yet, so over SFTP a file that failed may come before
    // files sent earlier.
    std::vector<FileResult> results() const;
    // Set by a failure after which no file can arrive either (a refused
    // login, an unreachable or silent server, an untrusted host key).
    std::optional<core::Error> stopReason() const;
    // SFTP: the key the server showed when it was not the trusted one.
    std::string offeredHostKey() const;
    // Trusts fingerprint from now on and lets the session go on.
    void trustHostKey(const std::string& fingerprint);
    // Bytes of the running (or last) file sent so far.
    std::int64_t bytesSent() const { return m_bytesSent.load(); }
    // Stops the running command at once (the file it sent ends as
    // cancelled, its connection is dropped) and refuses every later put().
    // An earlier reason to stop stays the one given.
    void cancel();
    // Starts deleting what arrived of name under its temporary name; a
    // server that holds nothing of it is no failure. False, and nothing
    // started, while a command runs.
    bool removePartial(const std::string& name);
    // Ends the connection (FTP: QUIT) once no command runs.
    void close();

private:
    class Command;
    class Download;
    class Listing;

    UploadSession(transfer::TransferWorker& worker, UploadSettings settings, UploadTarget target);
    core::Status configure();
    bool startLogin();
    bool startCommand(std::shared_ptr<transfer::TransferJob> command);
    // overLong: the listing grew beyond its bound, which ended it.
    void listingEnded(CURLcode result, const std::string& text, bool longForm, bool overLong);
    void downloadEnded(CURLcode result, std::optional<std::string> content);
    // outcome: how the file fared, arrival proven or why not.
    void commandEnded(const std::string& name, CURLcode result, core::Status outcome);
    // Cancelled, or described with the server's words; ok for CURLE_OK.
    core::Status failureOf(CURLcode result, const std::string& readError) const;
    bool refusedAsUnknown(CURLcode result) const;
    bool mayHaveLeftAPart(CURLcode result) const;
    bool prepareRemoval(const std::string& name);
    // A step that transfers nothing and only runs commands after it.
    bool prepareCommandsOnly(const std::vector<std::string>& commands);
    bool prepareReplacement(const std::string& name);
    std::string sftpRename(const std::string& name) const;
    std::optional<std::int64_t> statedRemoteSize() const;
    // Nothing until the server's features are known.
    std::optional<bool> mlstOffered() const;
    bool prepareSizeCheck(const std::string& name);
    core::Error describeFailure(CURLcode result, const std::string& readError) const;
    bool hostKeyAccepted(const unsigned char* key, std::size_t length);

    static int onDebug(CURL*, curl_infotype type, char* data, std::size_t size,
                       void* self) noexcept;
    static int onHostKey(void* self, int type, const char* key, std::size_t length) noexcept;
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) noexcept;

    transfer::TransferWorker& m_worker;
    UploadSettings m_settings;
    UploadTarget m_target;
    CURL* m_easy = nullptr;
    curl_slist* m_afterTransfer = nullptr; // the rename, or the size check, of the running command
    curl_slist* m_featureQuery = nullptr;  // FEAT, until the server's features are known
    char m_errorText[CURL_ERROR_SIZE] = {};
    std::atomic<std::int64_t> m_bytesSent{0};
    // Cancelled: connections close at once. libcurl's cached connections
    // point at it after the session is gone, so the worker keeps it.
    std::shared_ptr<std::atomic<bool>> m_abandoning = std::make_shared<std::atomic<bool>>(false);
    std::optional<transfer::TransferWorker::JobId> m_running;
    transfer::CallbackFailure m_callbackFailure; // of the running command

    mutable std::mutex m_mutex; // guards what the worker's thread writes below
    transfer::ServerReplyReader m_replies;
    std::string m_offeredHostKey;
    std::vector<FileResult> m_results;
    std::optional<core::Error> m_stopReason;
    ProofReplies m_proofReplies; // FTP only
    // SFTP only; used by the running command, or with none running.
    ProofBatch m_awaitingProof;
    core::Result<RemoteSizes> m_remoteFiles = RemoteSizes{};
    core::Result<std::optional<std::string>> m_fetched = std::optional<std::string>();
};

} // namespace quarvel::ftp
