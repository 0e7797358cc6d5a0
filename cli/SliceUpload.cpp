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
    if (fromEnvironment && store.read(settings::key::kFtpPassword).value.isEmpty())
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
                const std::string& sourcePath)
{
    const core::Status written = ftp::writeLinksPage(
        target, workDir, sourcePath, std::filesystem::temp_directory_path().string(),
        ftp::currentFacts(settings::kHomepageAddress));
    if (written)
        std::cout << "links.htm written in " << workDir << '\n';
    else
        printError("links.htm: " + written.error().describe());
}

} // namespace

int uploadSlicedSet(const std::string& workDir, const std::string& sourcePath)
{
    const settings::SettingsStore store;
    const auto stored = storedSettings(store);
    if (!stored)
        return kFailure;
    const ftp::UploadSettings& settings = *stored;
    if (settings.host.empty()) {
        printError("upload: no FTP host is set (FTPhost in " + store.fileName().toStdString() +
                   ")");
        return kFailure;
    }
    transfer::TransferWorker worker;
    auto opened = ftp::UploadSession::open(worker, settings);
    if (!opened) {
        printError("upload: " + opened.error().describe());
        return kFailure;
    }
    ftp::UploadSession& session = *opened.value();
    if (!hostKeyTrusted(session))
        return kFailure;
    const auto names = core::listOrdinaryFiles(workDir);
    if (!names) {
        printError("upload: " + names.error().describe());
        return kFailure;
    }
    for (const std::string& name : names.value()) {
        if (!session.put(core::joinPath(workDir, name), name))
            break; // the upload has ended early
        session.waitWhileExecuting();
        const core::Status sent = session.results().back().outcome;
        if (sent)
            std::cout << name << ": uploaded to " << session.target().urlFor(name) << '\n';
        else
            printError(name + ": " + sent.error().describe());
    }
    session.close();
    if (settings::linksPageWanted(store))
        writeLinks(session.target(), workDir, sourcePath);

    const auto missing = ftp::filesNotDelivered(session, names.value());
    if (missing.empty())
        return kSuccess;
    std::string list;
    for (const ftp::FileResult& file : missing)
        list += (list.empty() ? "" : ", ") + file.name;
    if (const auto reason = session.stopReason())
        printError("upload ended early: " + reason->describe());
    printError("upload incomplete: " + std::to_string(missing.size()) + " of " +
               std::to_string(names.value().size()) + " files did not arrive: " + list);
    return kFailure;
}

} // namespace quarvel::cli
