/*
 * Carries out the slice command, from its words to the exit status. The options become a
 * core::SlicePlan, which gains the recovery layout and is then shared by the room check, the
 * mailing, the run and the upload. Everything that can refuse the request comes first, cheap
 * checks before those that need a server, and runSlice starts only when all have passed. Mistakes
 * in the options end through usageError, other failures in kFailure.
 */
#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/ConsoleSliceHost.h"
#include "cli/MailingSliceHost.h"
#include "cli/PlanProblemMessage.h"
#include "cli/RecoveryOption.h"
#include "cli/SliceSize.h"
#include "cli/SliceUpload.h"

#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/RoomCheck.h"
#include "core/isal/IsalAccumulator.h"
#include "ftp/LinksPage.h"
#include "mail/AddressBook.h"
#include "settings/SettingsStore.h"
#include "settings/SliceMailPreparation.h"
#include "settings/Trash.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quarvel::cli {

namespace {

// The flag says whether the option takes a value: "size" does, "yes" does not. The names must
// match those that sliceCommand asks for with value and has.
constexpr std::array kOptions{KnownOption{"size", true},    KnownOption{"dir", true},
                              KnownOption{"yes", false},    KnownOption{"upload", false},
                              KnownOption{"mail-to", true}, KnownOption{"name", true},
                              KnownOption{"recovery", true}};

constexpr const char* kHelp = R"(Usage: quarvel slice FILE --size SIZE --dir DIR [--yes] [--upload]
                     [--mail-to ADDRESS] [--name NAME]
                     [--recovery PERCENT%|COUNT]
Cut FILE into DIR/chunk1 .. DIR/chunkN of SIZE bytes each (the last one holds
the rest, and is empty when SIZE divides the file), and write the descriptor
DIR/slice.dat. The unattended splicer Mendrel, when it lies beside quarvel, is
copied into DIR too. DIR is created when missing; FILE must not lie in DIR.
Nothing is written when DIR's disk, once its files are deleted, has too little
room for the set.

  --size SIZE  bytes, plain or grouped (1457664, 1,457,664), or a preset name
               in any case: 100Kb 256Kb 500Kb 512Kb 720Kb 1.00Mb 1.44Mb 2.00Mb
               2.88Mb 3.00Mb 4.00Mb 5.00Mb "100Mb ZIP"
  --dir DIR    the working directory that receives the chunk set; a leading
               "~" stands for the home folder
  --yes        purge the files DIR already holds without asking (into the
               desktop's Trash where DIR's file system has one, else for
               good); without it quarvel asks on a terminal and refuses
               otherwise
  --name NAME  the name the set gives the file, instead of FILE's own; the
               set carries Mendrel.exe, so a name that Windows refuses
               (CON, a?.txt, a trailing dot) must be replaced this way
  --recovery PERCENT%|COUNT
               also write DIR/recovery1 .. recoveryM, each of SIZE bytes, from
               which quarvel and Mendrel rebuild lost or damaged chunks: as
               many as PERCENT% of the chunks (1% to 100%), or COUNT of them.
               Any M lost chunks are rebuilt in a set of up to 231 chunks at
               10%; a larger set is coded in interleaved groups, each of
               which rebuilds as many of its chunks as it has recovery chunks
  --upload     then upload every file of DIR with the FTP settings of the
               options dialog (FTP, FTPS or SFTP), and write DIR/links.htm
               when they ask for it; the password is the saved one, or
               QUARVEL_FTP_PASSWORD when none is saved
  --mail-to ADDRESS
               mail each chunk to ADDRESS as soon as it is written, then
               the additional files (Mendrel and slice.dat), with the mail
               server and additional message of the options dialog; the
               password is the saved one, or QUARVEL_SMTP_PASSWORD when none
               is saved. quarvel signs on and checks the server's size limit
               before it writes anything
  -h, --help   show this help

A chunk counter is shown when standard error is a terminal. Exit status: 0 when
the chunk set is complete (and, with --mail-to, every message was taken; with
--upload, every file arrived), 1 when it could not be written, a message was
refused or a file did not arrive, 2 for a usage error.
)";

constexpr CommandSyntax kSyntax{"slice", kOptions, "FILE", 1, 1, kHelp};

// "~" and "~/..." as a shell would expand them: "--dir=~" reaches us as is.
std::string expandHome(const std::string& dir)
{
    const char* home = std::getenv("HOME");
    // With HOME=/home/a, "~" becomes "/home/a" and "~/out" becomes "/home/a/out". Another user's
    // "~bob/out" stays as typed, and so does everything when HOME is not set.
    if (home == nullptr || (dir != "~" && !dir.starts_with("~/")))
        return dir;
    return std::string(home) + dir.substr(1);
}

// The console host, mailing as it goes when --mail-to asked for it; nothing
// when the mailing cannot go ahead (its reason printed).
std::unique_ptr<ConsoleSliceHost> sliceHost(bool assumeYes, const std::string& mailTo,
                                            const core::SlicePlan& plan,
                                            const std::string& programDir)
{
    // An empty mailTo is the sign that --mail-to was not given; the stored mail profile is then
    // not even looked up.
    if (mailTo.empty())
        return std::make_unique<ConsoleSliceHost>(assumeYes);
    auto profile = storedMailProfile();
    if (!profile)
        return nullptr;
    auto host = std::make_unique<MailingSliceHost>(
        assumeYes,
        settings::prepareSliceMail(settings::SettingsStore(), mail::MailMode::Immediately, mailTo,
                                   plan, programDir),
        std::move(*profile));
    // The mailing is opened before the host is handed out, so runSlice never receives a mailing
    // host whose opening failed.
    if (!host->openMailing(plan))
        return nullptr;
    return host;
}

} // namespace

int sliceCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    // An int in the result is already the exit status, and there is nothing left to run.
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& arguments = std::get<Arguments>(parsed);
    const auto sizeText = arguments.value("size");
    if (!sizeText)
        return usageError("slice: missing --size SIZE");
    const auto givenDir = arguments.value("dir");
    if (!givenDir)
        return usageError("slice: missing --dir DIR");
    const std::string workDir = expandHome(*givenDir);
    const auto size = parseSliceSize(*sizeText);
    if (!size)
        return usageError("slice: invalid slice size '" + *sizeText +
                          "': give a number of bytes or a preset name");
    // makeSlicePlan has a refusal for this too, SizeNotPositive, but it would end in kFailure;
    // caught here, a size of 0 counts as the usage error it is.
    if (*size <= 0)
        return usageError("slice: invalid slice size '" + *sizeText +
                          "': the slice size must be at least 1 byte");
    std::string mailTo;
    if (const auto recipient = arguments.value("mail-to")) {
        const auto resolved = mail::resolveRecipient({}, *recipient);
        if (!resolved.recipient)
            return usageError("slice: --mail-to needs an e-mail address, not '" + *recipient + "'");
        // The resolved address is kept, not the text as typed, and sliceHost builds the mail
        // request from it.
        mailTo = resolved.recipient->address;
    }

    // Stays empty without --recovery, and the plan is then left without a layout from here. The
    // text is only parsed at this point, since judging it takes the chunk count.
    std::optional<core::RecoveryRequest> recovery;
    if (const auto recoveryText = arguments.value("recovery")) {
        recovery = parseRecoveryOption(*recoveryText);
        if (!recovery)
            return usageError("slice: invalid --recovery '" + *recoveryText +
                              "': give a share of the chunks (10%) or a count (3)");
    }

    // kSyntax asks for exactly one operand, so front() has an element to return.
    const std::string& source = arguments.operands().front();
    // The folder that the purge question names and the run uses is one and
    // the same, whatever the current folder becomes.
    std::error_code ec;
    // Making the path absolute does not need the folder to exist, which matters because DIR may
    // still have to be created. If it fails, ec is set and the plan gets workDir as it stands.
    const std::filesystem::path absoluteDir = std::filesystem::absolute(workDir, ec);
    // Left empty without --name, which planProblemMessage reads as the file's own name.
    const std::string setName = arguments.value("name").value_or(std::string());
    const auto plan =
        core::makeSlicePlan(source, ec ? workDir : absoluteDir.string(), *size, setName);
    if (const auto* refusal = std::get_if<core::PlanRefusal>(&plan)) {
        printError(planProblemMessage(*refusal, source, workDir, *size, setName));
        return kFailure;
    }
    // A copy of its own, because plan is const and the recovery layout has yet to be added.
    core::SlicePlan checked = std::get<core::SlicePlan>(plan);
    if (recovery) {
        // A share or a count can only be laid out against the number of chunks, so this has to
        // follow makeSlicePlan. A layout that cannot be made is still the fault of the option and
        // ends as a usage error.
        auto layout = core::layOutRecovery(checked.chunkCount, *recovery);
        if (!layout)
            return usageError("slice: invalid --recovery '" + *arguments.value("recovery") +
                              "': " + layout.error().reason);
        checked.recovery = std::move(layout.value());
    }
    // The rebuild programs beside this program travel with the chunks.
    const auto programFolder = core::programDirectory();
    const std::string programDir = programFolder ? programFolder.value() : std::string();
    // When the program's folder is not known, the splicer path stays empty too, rather than
    // becoming a file name without its folder.
    const std::string splicer =
        programDir.empty() ? programDir : core::joinPath(programDir, core::kSplicerName);
    // Weighed before the purge question and the mail server's sign-on.
    const bool purgeDeletes = !settings::trashFor(checked.workDir);
    // Read once and given to both checkRoom and runSlice, so that the set that is weighed is the
    // set that is written.
    const core::KitChoice kit = settings::SettingsStore().read(settings::key::kKitPrograms).value;
    // Only a measured shortage stops the command. When checkRoom gives no answer, room is empty
    // and the slicing goes ahead.
    if (const auto room = core::checkRoom(checked, splicer, purgeDeletes, kit);
        room && !room->enough()) {
        printError("not enough room in " + checked.workDir + ": the chunk set needs " +
                   std::to_string(room->needed) + " bytes, and " + std::to_string(room->available) +
                   " bytes are free");
        return kFailure;
    }
    // A wrong password or an unreachable server is said before anything is
    // purged or written.
    if (arguments.has("upload") && !uploadLoginWorks())
        return kFailure;
    // The plan must be complete by now, recovery layout included, because both the mail request
    // and the opening of the mailing are made from it.
    const auto host = sliceHost(arguments.has("yes"), mailTo, checked, programDir);
    if (!host)
        return kFailure;
    // The host is told of the chunks while this call runs, so with --mail-to the messages go out
    // from inside it. Any outcome but Finished ends the command before the upload, so an
    // incomplete set is not sent.
    if (core::runSlice(checked, *host, splicer, kit, core::isalAccumulator) !=
        core::SliceOutcome::Finished)
        return kFailure;
    // The folder the run wrote, not the text as given.
    return arguments.has("upload")
               ? uploadSet(checked.workDir, ftp::sourceNameOf(source), UploadSelection::Everything)
               : kSuccess;
}

} // namespace quarvel::cli
