/*
 * Mails a set that was sliced earlier by rebuilding the part of its plan that mailing needs and
 * driving the same mailer a slice run uses. Arguments and set are checked first, then the mail
 * profile, then the server, and only then is the first message sent. Chunks go first, recovery
 * chunks next and the additional files last, and the first failure stops the run.
 */
#include "cli/Commands.h"

#include "cli/ChunkList.h"
#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/ConsoleMailer.h"

#include "core/ChunkReader.h"
#include "core/FileOps.h"
#include "mail/AddressBook.h"
#include "settings/SettingsStore.h"
#include "settings/SliceMailPreparation.h"

#include <array>

namespace quarvel::cli {
namespace {

constexpr const char* kHelp = R"(Usage: quarvel mail [DIR] --to ADDRESS [--chunks LIST] [--kit]
Mail the chunk set in DIR (default: the current directory), sliced before, to
ADDRESS with the mail server of the options dialog, as slice --mail-to does:
every chunk as a message of its own, then the recovery chunks, then the
additional files (the rebuild programs and slice.dat). The password is the
saved one, or QUARVEL_SMTP_PASSWORD when none is saved. The sign-on and the
server's size limit are checked before the first message.

  --to ADDRESS   the recipient's e-mail address
  --chunks LIST  only these chunks, for example 3,7-9
  --kit          only the additional files (with --chunks: those chunks and
                 the additional files)
  -h, --help     show this help

Exit status: 0 when the server took every message, 1 otherwise, 2 for a
usage error.
)";

constexpr std::array kOptions{KnownOption{"to", true}, KnownOption{"chunks", true},
                              KnownOption{"kit", false}};
// The syntax keeps only a span over kOptions, so that array must have static storage as well.
constexpr CommandSyntax kSyntax{"mail", kOptions, "DIR", 0, 1, kHelp};

// The plan the set in directory was sliced by, as far as mailing needs it.
core::SlicePlan planOfSet(const std::string& directory, const core::Descriptor& descriptor)
{
    core::SlicePlan plan;
    plan.sourceName = descriptor.name;
    plan.workDir = directory;
    plan.length = descriptor.length;
    plan.sliceSize = descriptor.sliceSize;
    plan.remainder = descriptor.lastChunkLength;
    plan.chunkCount = descriptor.chunkCount;
    if (descriptor.recovery)
        plan.recovery = descriptor.recovery->layout;
    return plan;
}

// Each of chunks, by the name the folder stores it under.
core::Status mailChunks(ConsoleMailer& mail, const core::NameIndex& names,
                        const core::SlicePlan& plan, const std::vector<std::int64_t>& chunks)
{
    // Stops at the first chunk that fails and returns its error; an empty list succeeds at once,
    // which is how --kit alone gets past this step.
    for (const std::int64_t chunk : chunks) {
        const std::string name = core::chunkName(static_cast<int>(chunk));
        const std::string stored = names.find(name);
        // A chunk absent from the listing is still handed on under its standard name, so it is not
        // skipped silently.
        const std::string path = core::joinPath(plan.workDir, stored.empty() ? name : stored);
        if (auto mailed = mail.mailer().chunkWritten(path, chunk, plan.chunkCount); !mailed)
            return mailed;
    }
    return {};
}

} // namespace

int mailCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& arguments = std::get<Arguments>(parsed);
    const auto to = arguments.value("to");
    // The parser does not know that an option is required, so this is checked here.
    if (!to)
        return usageError("mail: missing --to ADDRESS");
    const auto resolved = mail::resolveRecipient({}, *to);
    if (!resolved.recipient)
        return usageError("mail: --to needs an e-mail address, not '" + *to + "'");

    const std::string directory = arguments.operandOr(".");
    auto names = core::NameIndex::of(directory);
    if (!names) {
        printError(names.error().describe());
        return kFailure;
    }
    // The descriptor has to be read before --chunks can be judged, because the chunk count in it
    // is the upper bound for the list.
    const auto descriptor = core::readSetDescriptor(directory, names.value());
    if (!descriptor) {
        printError(descriptor.error().describe());
        return kFailure;
    }
    const core::SlicePlan plan = planOfSet(directory, descriptor.value());

    const auto chunksText = arguments.value("chunks");
    // With neither option the whole set goes out. "--chunks 3" sends that chunk alone, "--kit"
    // only the additional files, and both together send chunk 3 and then the additional files.
    // Recovery chunks go out only with the whole set.
    const bool everything = !chunksText && !arguments.has("kit");
    std::vector<std::int64_t> chunks;
    if (chunksText) {
        // The result is ascending, so "7,3" mails chunk 3 before chunk 7.
        const auto chosen = parseChunkList(*chunksText, plan.chunkCount);
        if (!chosen)
            return usageError("mail: invalid --chunks '" + *chunksText +
                              "': give chunk numbers from 1 to " + std::to_string(plan.chunkCount) +
                              ", for example 3,7-9");
        chunks = *chosen;
    } else if (everything) {
        for (std::int64_t chunk = 1; chunk <= plan.chunkCount; ++chunk)
            chunks.push_back(chunk);
    }

    // Asked for only after the arguments have passed, so a usage error is reported even where no
    // mail server is set up.
    auto profile = storedMailProfile();
    if (!profile)
        return kFailure;
    const auto programFolder = core::programDirectory();
    // Declared before the mailer, which keeps a reference to it and so must be destroyed first.
    ProgressLine progress;
    // An unknown program folder does not end the command; an empty path is passed in its place.
    ConsoleMailer mail(settings::prepareSliceMail(settings::SettingsStore(),
                                                  mail::MailMode::Immediately,
                                                  resolved.recipient->address, plan,
                                                  programFolder ? programFolder.value() : ""),
                       std::move(*profile), progress);
    const bool kitSent = everything || arguments.has("kit");
    // Must come before the first send, since it signs on and checks the size limit. It is told
    // which kinds of message will go out, so a limit too small for the additional files does not
    // stop a run that mails only chunks.
    if (!mail.open(plan, !chunks.empty() || everything, kitSent))
        return kFailure;

    core::Status mailed = mailChunks(mail, names.value(), plan, chunks);
    // Each step runs only if the one before it succeeded, so the error reported below is the first
    // one.
    if (mailed && everything)
        mailed = mail.mailer().mailRecoveryChunks();
    if (mailed && kitSent)
        mailed = mail.mailer().mailKit();
    if (!mailed) {
        // Ends the progress line that a failed send leaves standing, so the error starts on a line
        // of its own.
        progress.finish();
        printError(mailed.error().describe());
        return kFailure;
    }
    return kSuccess;
}

} // namespace quarvel::cli
