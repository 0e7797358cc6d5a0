#include "cli/SliceMail.h"

#include "cli/Console.h"

#include "mail/AddressBook.h"
#include "mail/MailSession.h"
#include "mail/RunSizeCheck.h"
#include "settings/MailProfileStore.h"
#include "settings/SettingsStore.h"

#include <cstdlib>

namespace quarvel::cli {
namespace {

std::optional<mail::MailProfile> storedProfile(const settings::SettingsStore& store)
{
    auto reading = settings::loadMailProfile(store);
    if (reading.problem) {
        printError("mail: " + reading.problem->describe().toStdString());
        return std::nullopt;
    }
    mail::MailProfile& profile = reading.value;
    const std::string where = " in group Mail of " + store.fileName().toStdString();
    if (profile.server.empty()) {
        printError("mail: no mail server is set (Server" + where + ")");
        return std::nullopt;
    }
    if (!mail::isMailAddress(profile.from)) {
        printError("mail: the sender \"" + profile.from + "\" is no e-mail address (From" + where +
                   ")");
        return std::nullopt;
    }
    const char* fromEnvironment = std::getenv("QUARVEL_SMTP_PASSWORD");
    if (fromEnvironment && profile.password.empty())
        profile.password = fromEnvironment;
    return profile;
}

// A message the server would refuse is found now, not after the purge and
// half the set.
bool fitsSizeLimit(std::int64_t limit, const SliceMailing& mailing, const core::SlicePlan& plan)
{
    const auto check = mail::checkRunSize(limit, mailing.profile.from, mailing.request,
                                          plan.sliceSize, plan.chunkCount);
    const std::string takes =
        "the mail server takes messages of at most " + std::to_string(limit) + " bytes";
    if (!check.chunksFit) {
        printError(takes + ", too few for chunks of " + std::to_string(plan.sliceSize) +
                   " bytes; " +
                   (check.largestSlice > 0 ? "the largest slice size that fits is " +
                                                 std::to_string(check.largestSlice) + " bytes"
                                           : std::string("no slice size fits")));
        return false;
    }
    if (!check.kitFits) {
        printError(takes + ", too few for the additional files, which need up to " +
                   std::to_string(check.kitMessageBytes) + " bytes");
        return false;
    }
    return true;
}

} // namespace

std::optional<SliceMailing> prepareSliceMailing(const std::string& recipient,
                                                const core::SlicePlan& plan,
                                                const std::string& programDir)
{
    const settings::SettingsStore store;
    auto profile = storedProfile(store);
    if (!profile)
        return std::nullopt;
    SliceMailing mailing{{mail::MailMode::Immediately, recipient,
                          store.read(settings::key::kAdditionalMessage).toStdString(),
                          plan.sourceName, plan.workDir, programDir},
                         std::move(*profile)};

    // Signing on proves the server, its certificate and the login; each
    // message then opens a transfer of its own with the same profile.
    mail::MailSession session;
    if (const auto signedOn = session.signOn(mailing.profile); !signedOn) {
        // A refused logon is described by the server's reply alone.
        const core::Error& error = signedOn.error();
        printError(error.kind == core::ErrorKind::LogonRefused
                       ? "Signing on as " + mailing.profile.user + " failed: " + error.describe()
                       : error.describe());
        return std::nullopt;
    }
    const auto limit = session.sizeLimit();
    session.signOff();
    if (limit && !fitsSizeLimit(*limit, mailing, plan))
        return std::nullopt;
    return mailing;
}

} // namespace quarvel::cli
