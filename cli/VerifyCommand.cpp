/*
 * Checks a chunk set by content and puts the result into words and an exit status. The problem
 * list from checkSet steers what follows: with problems, a set that has recovery data gets a
 * verdict on repair and any other set a count of problems. Without problems, the recovery chunks
 * are proven as well, so the summary can say how much protection is left. Lost protection changes
 * only that text: a whole set still returns success.
 */
#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/ProgressLine.h"
#include "cli/SetProblemText.h"
#include "core/SetCheck.h"
#include "core/SetRepair.h"

#include <iostream>

namespace quarvel::cli {

namespace {

constexpr const char* kHelp = R"(Usage: quarvel verify [DIR]
Check the chunk set in DIR (default: the current directory) without
rebuilding it: every chunk present, a regular file of the length the set gives
it and, when the set carries digests, of the content its digest says. Each
problem is printed on a line of its own on standard output, then a summary.
Names are matched without regard to case; the writer's own spelling wins.

  -h, --help   show this help

A set with recovery chunks that lost chunks is "repairable" when its recovery
chunks rebuild them ('quarvel repair' writes them back, 'quarvel splice'
rebuilds the file all the same), else "not repairable", with how many more
recovery chunks would be needed.

A chunk counter is shown when standard error is a terminal. Exit status: 0 when
the set is whole, 3 when it is repairable, 1 when it is not or has no usable
descriptor, 2 for a usage error.
)";

constexpr CommandSyntax kSyntax{"verify", {}, "DIR", 0, 1, kHelp};

// "repairable: chunks 3 and 7 missing, 12 recovery chunks present", or "not
// repairable" and why.
int recoveryVerdict(const std::string& directory, const core::SetCheck& check)
{
    auto names = core::NameIndex::of(directory);
    if (!names) {
        printError(names.error().describe());
        return kFailure;
    }
    const core::RepairAssessment assessment =
        core::assessRepair(directory, names.value(), check.descriptor, lostChunks(check.problems));
    const std::string set = "the set of " + check.descriptor.name;
    // Problems without a single lost chunk leave the recovery chunks nothing to rebuild, so such a
    // set is refused whatever repairable() says, and with a reason of its own.
    if (assessment.lostChunks.empty() || !assessment.repairable()) {
        std::cout << set << " is not repairable"
                  << (assessment.lostChunks.empty()
                          ? ": its chunks together are not the original it describes"
                          : ": " + core::shortfallText(assessment))
                  << '\n';
        return kFailure;
    }
    std::cout << set << " is repairable: " << chunkListText(assessment.lostChunks)
              << " missing or damaged, " << assessment.recoveryPresent << " of "
              << assessment.recoveryCount << " recovery chunks present\n";
    // A status of its own lets a script tell a set that repair can still save from one it cannot.
    return kRepairable;
}

// Empty when every recovery chunk is sound; else "; recovery2 is damaged:
// 1 lost chunk can still be rebuilt", the protection the set has left.
std::string lostProtectionText(const std::string& directory, const core::Descriptor& descriptor,
                               ProgressLine& progressLine)
{
    auto names = core::NameIndex::of(directory);
    // This becomes part of the summary rather than a failure, because the set's own chunks have
    // already passed.
    if (!names)
        return "; its recovery chunks could not be checked: " + names.error().describe();
    // The list of lost chunks is empty because the set is whole at this point.
    // RecoveryProof::Every is asked for since the loop below needs a verdict on each recovery
    // chunk.
    const core::RepairAssessment assessment = core::assessRepair(
        directory, names.value(), descriptor, {},
        [&](const core::RepairProgress& step) {
            progressLine.showStep(core::repairProgressText(step));
            return true;
        },
        core::RecoveryProof::Every);
    progressLine.clear();
    std::vector<std::int64_t> missing;
    std::vector<std::int64_t> damaged;
    // Recovery chunks count from 1 but recoverySound from 0, so recovery2 is entry 1, and the
    // vector must hold recoveryCount entries. An unsound chunk is missing when the index finds no
    // such name, otherwise damaged.
    for (std::int64_t j = 1; j <= assessment.recoveryCount; ++j) {
        if (assessment.recoverySound[static_cast<std::size_t>(j - 1)])
            continue;
        (names.value().find(core::recoveryName(static_cast<int>(j))).empty() ? missing : damaged)
            .push_back(j);
    }
    if (missing.empty() && damaged.empty())
        return {};
    std::string text;
    // Damaged chunks are named before missing ones, and a kind with no members is left out. One
    // damaged and two missing give "is damaged" and then "are missing".
    for (const auto& [numbers, what] : {std::pair{&damaged, "damaged"}, {&missing, "missing"}}) {
        if (numbers->empty())
            continue;
        text += "; " + nameListText(core::recoveryName, *numbers) +
                (numbers->size() == 1 ? " is " : " are ") + what;
    }
    // Zero has its own wording; above it, 1 gives "1 lost chunk" and 3 gives "3 lost chunks". The
    // closing "it" or "them" counts both lists together, so one damaged and one missing make
    // "them".
    const std::int64_t left = core::rebuildableLosses(descriptor, assessment);
    return text + ": " +
           (left == 0 ? std::string("no lost chunk can be rebuilt any more")
                      : std::to_string(left) + " lost chunk" + (left == 1 ? "" : "s") +
                            " can still be rebuilt") +
           " ('quarvel repair' encodes " + (missing.size() + damaged.size() == 1 ? "it" : "them") +
           " again)";
}

} // namespace

int verifyCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
    ProgressLine progress;
    const auto checked = core::checkSet(directory, core::CheckDepth::Content,
                                        [&](std::int64_t chunk, std::int64_t count) {
                                            progress.show(chunk, count);
                                            return true;
                                        });
    // The progress line is ended before either outcome is printed, so the counter does not run
    // into the messages.
    progress.finish();
    if (!checked) {
        printError(checked.error().describe());
        return kFailure;
    }
    const core::SetCheck& check = checked.value();
    const std::int64_t count = check.descriptor.chunkCount;
    for (const core::SetProblem& problem : check.problems)
        std::cout << setProblemText(problem, count) << '\n';
    // Leftovers are mentioned whether or not there are problems, and they do not affect the exit
    // status.
    std::cout << leftoversText(directory, check.descriptor);
    // Sets with recovery data leave here with their verdict, so the plain count of problems below
    // is reached only by sets without it.
    if (!check.problems.empty() && check.descriptor.recovery)
        return recoveryVerdict(directory, check);
    if (!check.problems.empty()) {
        std::cout << check.problems.size() << " problem" << (check.problems.size() == 1 ? "" : "s")
                  << " in the set of " << check.descriptor.name << '\n';
        return kFailure;
    }
    const std::string lostProtection =
        check.descriptor.recovery ? lostProtectionText(directory, check.descriptor, progress)
                                  : std::string();
    std::cout << "the set of " << check.descriptor.name << " is whole: " << count << " chunk"
              << (count == 1 ? "" : "s")
              << (check.descriptor.digests ? ", each proven by its digest"
                                           : " of the right lengths; the set carries no "
                                             "digests, so their content was not checked")
              << lostProtection << '\n';
    return kSuccess;
}

} // namespace quarvel::cli
