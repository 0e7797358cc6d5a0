/*
 * Turns the stored mail settings into a ready mailing, or into a printed reason and an empty
 * optional. The profile is loaded and checked first, then a session signs on with it, and only
 * then is the request prepared, because the preparation is handed the signed-on session. That
 * session ends here; the caller gets just the request and the profile.
 */
#include "cli/SliceMail.h"

#include "cli/Console.h"

#include "mail/AddressBook.h"
#include "mail/MailSession.h"
#include "settings/MailProfileStore.h"
#include "settings/SettingsStore.h"
#include "settings/SliceMailPreparation.h"

#include <cstdlib>

namespace quarvel::cli {
namespace {

// Server and From are checked before any connection is tried, so a bad setting is reported by its
// key and settings file rather than as a network failure.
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
    // The stored password wins: the variable only fills an empty one. getenv gives null for an
    // unset variable, which must not reach the string assignment. With neither, the profile goes
    // on with an empty password.
    const char* fromEnvironment = std::getenv("QUARVEL_SMTP_PASSWORD");
    if (fromEnvironment && profile.password.empty())
        profile.password = fromEnvironment;
    return profile;
}

// A message the server would refuse is found now, not after the purge and
// half the set.
void reportSizeRefusal(const mail::RunSizeCheck& check, std::int64_t sliceSize)
{
    const std::string takes =
        "the mail server takes messages of at most " + std::to_string(check.limit) + " bytes";
    // The chunks are judged first, so when neither they nor the additional files fit, only the
    // slice size is reported.
    if (!check.chunksFit)
        printError(takes + ", too few for chunks of " + std::to_string(sliceSize) + " bytes; " +
                   (check.largestSlice > 0 ? "the largest slice size that fits is " +
                                                 std::to_string(check.largestSlice) + " bytes"
                                           : std::string("no slice size fits")));
    else
        printError(takes + ", too few for the additional files, which need up to " +
                   std::to_string(check.kitMessageBytes) + " bytes");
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

    // Signing on proves the server, its certificate and the login; each
    // message then opens a transfer of its own with the same profile.
    mail::MailSession session;
    if (const auto signedOn = session.signOn(*profile); !signedOn) {
        // A refused logon is described by the server's reply alone.
        const core::Error& error = signedOn.error();
        printError(error.kind == core::ErrorKind::LogonRefused
                       ? "Signing on as " + profile->user + " failed: " + error.describe()
                       : error.describe());
        return std::nullopt;
    }
    settings::SliceMailPreparation preparation = settings::prepareSliceMail(
        store, session, mail::MailMode::Immediately, recipient, plan, programDir);
    // Signing off comes before the size verdict is looked at, so the session is ended on the
    // refused path as well.
    session.signOff();
    if (preparation.sizeRefusal) {
        reportSizeRefusal(*preparation.sizeRefusal, plan.sliceSize);
        return std::nullopt;
    }
    return SliceMailing{std::move(preparation.request), std::move(*profile)};
}

} // namespace quarvel::cli
