#include "cli/ConsoleMailer.h"

#include "cli/Console.h"
#include "mail/AddressBook.h"
#include "mail/ChunkMailTexts.h"
#include "mail/RunSizeCheck.h"
#include "settings/MailProfileStore.h"
#include "settings/SettingsStore.h"

#include <cstdlib>
#include <iostream>

namespace quarvel::cli {
namespace {

// Ctrl-C ends the process: nothing here cancels.
bool keepWaiting(std::int64_t, std::int64_t)
{
    return true;
}

// A message the server would refuse is found now, not after the purge and
// half the set.
void reportSizeRefusal(const mail::RunSizeCheck& check, std::int64_t sliceSize, bool chunksSent)
{
    const std::string takes =
        "the mail server takes messages of at most " + std::to_string(check.limit) + " bytes";
    if (chunksSent && !check.chunksFit)
        printError(takes + ", too few for chunks of " + std::to_string(sliceSize) + " bytes; " +
                   (check.largestSlice > 0 ? "the largest slice size that fits is " +
                                                 std::to_string(check.largestSlice) + " bytes"
                                           : std::string("no slice size fits")));
    else
        printError(takes + ", too few for the additional files, which need up to " +
                   std::to_string(check.kitMessageBytes) + " bytes");
}

} // namespace

std::optional<mail::MailProfile> storedMailProfile()
{
    const settings::SettingsStore store;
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

ConsoleMailer::ConsoleMailer(mail::ChunkMailRequest request, mail::MailProfile profile,
                             ProgressLine& progress)
    : m_progress(progress), m_sender(m_worker, std::move(profile)),
      m_mailer(std::move(request), *this)
{}

bool ConsoleMailer::open(const core::SlicePlan& plan, bool chunksSent, bool kitSent)
{
    // Signing on proves the server, its certificate and the login.
    if (const auto opened = m_sender.open(keepWaiting); !opened) {
        // A refused logon is described by the server's reply alone.
        const core::Error& error = opened.error();
        printError(error.kind == core::ErrorKind::LogonRefused
                       ? "Signing on as " + m_sender.profile().user + " failed: " + error.describe()
                       : error.describe());
        return false;
    }
    const auto limit = m_sender.sizeLimit();
    if (!limit)
        return true;
    const mail::RunSizeCheck check =
        mail::checkRunSize(*limit, m_sender.profile().from, m_mailer.request(), plan.sliceSize,
                           plan.chunkCount, plan.recovery);
    if ((chunksSent && !check.chunksFit) || (kitSent && !check.kitFits)) {
        reportSizeRefusal(check, plan.sliceSize, chunksSent);
        return false;
    }
    return true;
}

// The command line mails immediately, so nothing is ever shown; were it
// asked, closing unsent is the only answer it could give.
std::optional<mail::MailMessage> ConsoleMailer::compose(const mail::MailMessage&)
{
    return std::nullopt;
}

core::Status ConsoleMailer::send(const mail::MailMessage& message, bool newConnection)
{
    const auto showSending = [&](std::int64_t sent, std::int64_t total) {
        m_progress.showSending(message.subject, sent, total);
        return true;
    };
    auto mailed = m_sender.send(message, showSending, newConnection);
    // A failure leaves the line as it stopped; the run's report follows it.
    if (mailed) {
        m_progress.clear();
        std::cout << message.subject << ": mailed to " << message.to << std::endl;
    }
    return mailed;
}

void ConsoleMailer::missingAttachment(const std::string& text)
{
    m_progress.finish();
    printError(text);
}

} // namespace quarvel::cli
