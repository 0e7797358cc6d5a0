#include "cli/SliceUpload.h"

#include "cli/Console.h"

#include "core/FileOps.h"
#include "ftp/LinksPage.h"
#include "ftp/UploadReport.h"
#include "ftp/UploadSession.h"
#include "settings/ContactDetails.h"
#include "settings/SettingsStore.h"
#include "settings/UploadSettingsReader.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace quarvel::cli {
namespace {

// Nothing, with the reason printed, when a stored value cannot be used: a
// damaged vault never sends an empty or a stand-in password.
std::optional<ftp::UploadSettings> storedSettings(const settings::SettingsStore& store)
{
    auto reading = settings::readUploadSettings(store);
    if (reading.problem) {
        printError("upload: " + reading.problem->describe().toStdString());
        return std::nullopt;
    }
    const char* fromEnvironment = std::getenv("QUARVEL_FTP_PASSWORD");
    if (fromEnvironment && !reading.value.anonymous &&
        store.read(settings::key::kFtpPassword).value.isEmpty())
        reading.value.password = fromEnvironment;
    return reading.value;
}

// A command line cannot ask: an SFTP server's key must be trusted already.
bool hostKeyTrusted(ftp::UploadSession& session)
{
    if (!session.checkHostKey())
        return true;
    session.waitWhileExecuting();
    const std::string offered = session.offeredHostKey();
    if (offered.empty()) {
        const auto stopped = session.stopReason();
        printError("upload: " + (stopped ? stopped->describe() : "the server cannot be reached"));
        return false;
    }
    printError("upload: the server's host key " + offered +
               " is not trusted yet; check it with the server's owner, then trust it in the "
               "options or store it as FTPhostkey");
    return false;
}

void writeLinks(const ftp::UploadTarget& target, const std::string& workDir,
                const std::string& sourceName)
{
    const core::Status written = ftp::writeLinksPage(
        target, workDir, sourceName, std::filesystem::temp_directory_path().string(),
        ftp::currentFacts(settings::kHomepageAddress));
    if (written)
        std::cout << "links.htm written in " << workDir << '\n';
    else
        printError("links.htm: " + written.error().describe());
}

// The names of those files that the remote folder lacks or holds at
// another size, or nothing when the folder cannot be listed (said).
std::optional<std::vector<std::string>> missingOnes(ftp::UploadSession& session,
                                                    const std::string& workDir,
                                                    const std::vector<std::string>& names)
{
    if (session.list())
        session.waitWhileExecuting();
    const auto remote = session.remoteFiles();
    if (!remote) {
        printError("upload: the remote folder cannot be listed: " + remote.error().describe());
        return std::nullopt;
    }
    std::vector<std::int64_t> sizes;
    for (const std::string& name : names) {
        std::error_code failed;
        const auto size = std::filesystem::file_size(core::joinPath(workDir, name), failed);
        sizes.push_back(failed ? -1 : static_cast<std::int64_t>(size));
    }
    auto send = ftp::namesToSend(names, sizes, remote.value());
    std::cout << names.size() - send.size() << " of " << names.size()
              << " files are on the server already; sending " << send.size() << '\n';
    return send;
}

// A session with the stored settings whose server is trusted, or null
// with the reason printed.
std::unique_ptr<ftp::UploadSession> trustedSession(const settings::SettingsStore& store,
                                                   transfer::TransferWorker& worker)
{
    const auto stored = storedSettings(store);
    if (!stored)
        return nullptr;
    if (stored->host.empty()) {
        printError("upload: no FTP host is set (FTPhost in " + store.fileName().toStdString() +
                   ")");
        return nullptr;
    }
    auto opened = ftp::UploadSession::open(worker, *stored);
    if (!opened) {
        printError("upload: " + opened.error().describe());
        return nullptr;
    }
    if (!hostKeyTrusted(*opened.value()))
        return nullptr;
    return std::move(opened.value());
}

} // namespace

bool uploadLoginWorks()
{
    const settings::SettingsStore store;
    transfer::TransferWorker worker;
    const auto session = trustedSession(store, worker);
    if (!session)
        return false;
    if (session->checkLogin())
        session->waitWhileExecuting();
    session->close();
    if (const auto failed = session->stopReason()) {
        printError("upload: the FTP login failed, so nothing was sliced: " + failed->describe());
        return false;
    }
    return true;
}

int uploadSet(const std::string& workDir, const std::string& sourceName, UploadSelection selection)
{
    const settings::SettingsStore store;
    transfer::TransferWorker worker;
    const auto opened = trustedSession(store, worker);
    if (!opened)
        return kFailure;
    ftp::UploadSession& session = *opened;
    const auto listed = core::listOrdinaryFiles(workDir);
    if (!listed) {
        printError("upload: " + listed.error().describe());
        return kFailure;
    }
    const auto names = selection == UploadSelection::Everything
                           ? std::optional(listed.value())
                           : missingOnes(session, workDir, listed.value());
    if (!names)
        return kFailure;
    // A file's result may come some files after it was sent (SFTP reads
    // sizes back in batches): each is said as soon as it is known.
    std::size_t said = 0;
    const auto sayResults = [&] {
        const auto results = session.results();
        for (; said < results.size(); ++said) {
            const ftp::FileResult& file = results[said];
            if (file.outcome)
                std::cout << file.name << ": uploaded to " << session.target().urlFor(file.name)
                          << '\n';
            else
                printError(file.name + ": " + file.outcome.error().describe());
        }
    };
    for (const std::string& name : *names) {
        if (!session.put(core::joinPath(workDir, name), name))
            break; // the upload has ended early
        session.waitWhileExecuting();
        sayResults();
    }
    if (session.proveArrivals())
        session.waitWhileExecuting();
    sayResults();
    session.close();
    const auto missing = ftp::filesNotDelivered(session, *names);
    if (missing.empty()) {
        if (settings::linksPageWanted(store))
            writeLinks(session.target(), workDir, sourceName);
        return kSuccess;
    }
    std::string list;
    for (const ftp::FileResult& file : missing)
        list += (list.empty() ? "" : ", ") + file.name;
    if (const auto reason = session.stopReason())
        printError("upload ended early: " + reason->describe());
    printError("upload incomplete: " + std::to_string(missing.size()) + " of " +
               std::to_string(names->size()) + " files did not arrive: " + list);
    return kFailure;
}

} // namespace quarvel::cli
