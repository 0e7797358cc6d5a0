/*
 * Sends a chunk set over one upload session and reports what became of each file. Both entry
 * points create a settings store and a transfer worker, then get their session from the same
 * helper, which reads the settings, opens the session and insists on a trusted host key. Session
 * calls start work that is then waited for with waitWhileExecuting, and the outcome is read from
 * the session afterwards. Helpers print a failure where they find it, so their callers just pass
 * on the failure.
 */
#include "cli/SliceUpload.h"

#include "cli/Console.h"

#include "core/FileOps.h"
#include "core/SetFiles.h"
#include "ftp/LinksPage.h"
#include "ftp/ResumeChoice.h"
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
    // The variable counts only for a login that is not anonymous and has an empty password entry
    // in the store.
    if (fromEnvironment && !reading.value.anonymous &&
        store.read(settings::key::kFtpPassword).value.isEmpty())
        reading.value.password = fromEnvironment;
    return reading.value;
}

// A command line cannot ask: an SFTP server's key must be trusted already.
bool hostKeyTrusted(ftp::UploadSession& session)
{
    // A false return is taken as nothing to check, so the session goes on without a wait.
    if (!session.checkHostKey())
        return true;
    // Once a check has run, both ways out are false: either no key arrived, or the key offered has
    // to be trusted before the command is run again.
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

// The page is an extra after delivery: a failure here is printed but not returned, so uploadSet
// still reports success.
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

// Of the set's files, those the server does not hold already, as
// chooseFilesToResume takes them, or nothing when the server's folder
// cannot be read (said).
std::optional<std::vector<core::SetFile>> missingOnes(ftp::UploadSession& session,
                                                      const std::string& workDir,
                                                      const std::vector<core::SetFile>& files)
{
    const auto choice = ftp::chooseFilesToResume(session, workDir, files,
                                                 [&session] { session.waitWhileExecuting(); });
    if (!choice) {
        printError("upload: " + choice.error().describe());
        return std::nullopt;
    }
    // With 10 files in the set and 3 to send, the Same case says that 7 of 10 are on the server
    // already.
    const std::size_t sending = choice.value().send.size();
    switch (choice.value().remoteSet) {
    case ftp::RemoteSet::Same:
        std::cout << files.size() - sending << " of " << files.size()
                  << " files are on the server already; sending " << sending << '\n';
        break;
    case ftp::RemoteSet::Other:
        std::cout << "the server's slice.dat is another set's: sending all " << sending
                  << " files\n";
        break;
    case ftp::RemoteSet::None:
        std::cout << "the server holds no slice.dat: sending all " << sending << " files\n";
        break;
    }
    // An empty list is a valid answer and differs from nullopt: uploadSet then puts no file but
    // still goes on to its final check.
    return choice.value().send;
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
    // Declared before the session that is opened on it, so it is destroyed after that session;
    // uploadSet keeps the same order.
    transfer::TransferWorker worker;
    const auto session = trustedSession(store, worker);
    if (!session)
        return false;
    // The return value only says whether there is something to wait for. A refused login shows
    // afterwards as the session's stop reason.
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
    const auto set = core::setFilesIn(workDir);
    if (!set) {
        printError("upload: " + set.error().describe());
        return kFailure;
    }
    // Strangers are only reported; they are neither sent nor counted in the exit status.
    for (const std::string& stranger : set.value().strangers)
        std::cout << stranger << ": not a file of the chunk set; left out\n";
    const auto files = selection == UploadSelection::Everything
                           ? std::optional(set.value().files)
                           : missingOnes(session, workDir, set.value().files);
    if (!files)
        return kFailure;
    // A file's result may come some files after it was sent (SFTP reads
    // sizes back in batches): each is said as soon as it is known.
    std::size_t said = 0;
    // The counter lives outside the lambda, so each call prints just what was added since the last
    // one: with 2 results said and 5 now known, it prints the third to the fifth. This relies on
    // results() growing only at its end.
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
    // Every file to send is named before the first put, so files never reached after an early end
    // are still found missing below.
    std::vector<std::string> names;
    for (const core::SetFile& file : *files)
        names.push_back(file.name);
    for (const core::SetFile& file : *files) {
        if (!session.put(workDir, file))
            break; // the upload has ended early
        session.waitWhileExecuting();
        sayResults();
    }
    // This runs after an early break too. Results that were held back can become known here, hence
    // the further call to sayResults.
    if (session.proveArrivals())
        session.waitWhileExecuting();
    sayResults();
    session.close();
    const auto missing = ftp::filesNotDelivered(session, names);
    if (missing.empty()) {
        if (settings::linksPageWanted(store))
            writeLinks(session.target(), workDir, sourceName);
        return kSuccess;
    }
    std::string list;
    for (const ftp::FileResult& file : missing)
        list += (list.empty() ? "" : ", ") + file.name;
    // Files can be missing without a stop reason, so the reason is optional while the count and
    // the names are printed either way.
    if (const auto reason = session.stopReason())
        printError("upload ended early: " + reason->describe());
    printError("upload incomplete: " + std::to_string(missing.size()) + " of " +
               std::to_string(names.size()) + " files did not arrive: " + list);
    return kFailure;
}

} // namespace quarvel::cli
