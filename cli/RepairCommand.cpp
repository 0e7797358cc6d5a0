#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/ProgressLine.h"
#include "cli/SetProblemText.h"
#include "core/FileOps.h"
#include "core/FolderLock.h"
#include "core/RebuildLeftovers.h"
#include "core/SetCheck.h"
#include "core/SetRepair.h"

#include <iostream>
#include <map>

namespace quarvel::cli {

namespace {

constexpr const char* kHelp = R"(Usage: quarvel repair [DIR]
Rebuild the lost chunks of the chunk set in DIR (default: the current
directory), missing or damaged by their digest, from its recovery chunks, and
write them back in their place, so that the set can be passed on whole. Each
rebuilt chunk is proven by its digest before it replaces anything; when the
recovery chunks do not suffice nothing is written.

  -h, --help   show this help

Exit status: 0 when the set is whole (or was already), 1 when it cannot be
repaired or has no usable descriptor, 2 for a usage error.
)";

constexpr CommandSyntax kSyntax{"repair", {}, "DIR", 0, 1, kHelp};

// The name each rebuilt file takes: the one the set already uses for it
// when there is one.
std::string targetOf(const std::string& directory, const core::NameIndex& names,
                     const std::string& name)
{
    const std::string stored = names.find(name);
    return core::joinPath(directory, stored.empty() ? name : stored);
}

// Puts each proven file in its place (nameOf gives its name in the set).
// The rebuilt bytes reach the disk before any name points at them, so a
// crash cannot leave an empty chunk where a damaged one was. What was put
// in place before a failure is named with it; files not put in place are
// removed.
core::Status putInPlace(core::SyncTarget& fileSystem, const std::string& directory,
                        const core::NameIndex& names,
                        const std::map<std::int64_t, std::string>& rebuilt,
                        std::string (*nameOf)(int))
{
    core::Status status = fileSystem.sync();
    std::vector<std::int64_t> placed;
    std::vector<std::int64_t> notPlaced;
    for (const auto& [number, path] : rebuilt) {
        if (status)
            status = core::renameFile(path,
                                      targetOf(directory, names, nameOf(static_cast<int>(number))));
        if (status) {
            placed.push_back(number);
        } else {
            notPlaced.push_back(number);
            (void)core::removeFile(path);
        }
    }
    if (status)
        return core::syncDirectory(directory);
    if (placed.empty())
        return status;
    core::Error error = status.error();
    error.reason += "; " + nameListText(nameOf, placed) + (placed.size() == 1 ? " was" : " were") +
                    " rebuilt and put in place, " + nameListText(nameOf, notPlaced) +
                    (notPlaced.size() == 1 ? " was" : " were") + " not";
    return error;
}

// After the chunks, the recovery chunks: those that assessment (proved
// with RecoveryProof::Every) found damaged or missing are encoded again, so
// that the set protects as much as when it was sliced. Says what it did;
// false when it failed.
bool rewriteRecovery(const std::string& directory, const core::Descriptor& descriptor,
                     core::RepairAssessment assessment, const core::RepairProgressHook& progress,
                     ProgressLine& progressLine)
{
    if (assessment.recoveryPresent == assessment.recoveryCount)
        return true;
    // The chunks are whole now, some of them under new names.
    assessment.lostChunks.clear();
    auto names = core::NameIndex::of(directory);
    if (!names) {
        printError(names.error().describe());
        return false;
    }
    auto fileSystem = core::openFileSystemOf(directory);
    auto rewritten = fileSystem
                         ? core::rewriteRecoveryChunks(directory, names.value(), descriptor,
                                                       assessment, progress)
                         : core::Result<std::map<std::int64_t, std::string>>(fileSystem.error());
    progressLine.clear();
    core::Status placed = rewritten ? putInPlace(*fileSystem.value(), directory, names.value(),
                                                 rewritten.value(), core::recoveryName)
                                    : core::Status(rewritten.error());
    if (!placed) {
        printError(placed.error().describe());
        return false;
    }
    std::vector<std::int64_t> numbers;
    for (const auto& [number, path] : rewritten.value())
        numbers.push_back(number);
    std::cout << nameListText(core::recoveryName, numbers)
              << (numbers.size() == 1 ? " was" : " were") << " encoded again from the chunks\n";
    return true;
}

} // namespace

int repairCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
    const auto lock = core::lockFolder(directory);
    if (!lock) {
        printError(lock.error().describe());
        return kFailure;
    }
    ProgressLine progressLine;
    const core::RepairProgressHook progress = [&](const core::RepairProgress& step) {
        progressLine.showStep(core::repairProgressText(step));
        return true;
    };
    const auto checked = core::checkSet(
        directory, core::CheckDepth::Content, [&](std::int64_t chunk, std::int64_t count) {
            return progress({core::RepairProgress::Stage::CheckingChunks, chunk, count, 0});
        });
    progressLine.clear();
    auto names = core::NameIndex::of(directory);
    if (!checked || !names) {
        printError(checked ? names.error().describe() : checked.error().describe());
        return kFailure;
    }
    const core::Descriptor& descriptor = checked.value().descriptor;
    // What killed repairs left would crowd out this one's scratch.
    if (core::Status cleared = core::removeSetLeftovers(directory, descriptor); !cleared) {
        printError(cleared.error().describe());
        return kFailure;
    }
    const std::string set = "the set of " + descriptor.name;
    const std::vector<std::int64_t> lost = lostChunks(checked.value().problems);
    if (checked.value().problems.empty()) {
        if (descriptor.recovery) {
            const core::RepairAssessment assessment = core::assessRepair(
                directory, names.value(), descriptor, {}, progress, core::RecoveryProof::Every);
            progressLine.clear();
            if (!rewriteRecovery(directory, descriptor, assessment, progress, progressLine))
                return kFailure;
        }
        std::cout << set << " is whole; nothing to repair\n";
        return kSuccess;
    }
    if (lost.empty()) {
        printError(set + " cannot be repaired: its chunks together are not the original it "
                         "describes");
        return kFailure;
    }
    const core::RepairAssessment assessment = core::assessRepair(
        directory, names.value(), descriptor, lost, progress, core::RecoveryProof::Every);
    progressLine.clear();
    if (!assessment.repairable()) {
        printError(set + " cannot be repaired: " + core::shortfallText(assessment) +
                   "; nothing was written");
        return kFailure;
    }
    // Opened before the rebuilt chunks are written, so that its sync reports
    // any of their writes that failed on the way to the disk.
    auto fileSystem = core::openFileSystemOf(directory);
    if (!fileSystem) {
        printError(fileSystem.error().describe() + "; nothing was replaced");
        return kFailure;
    }
    auto rebuilt =
        core::rebuildLostChunks(directory, names.value(), descriptor, assessment, progress);
    progressLine.clear();
    if (!rebuilt) {
        printError(rebuilt.error().describe() + "; nothing was replaced");
        return kFailure;
    }
    if (core::Status placed = putInPlace(*fileSystem.value(), directory, names.value(),
                                         rebuilt.value(), core::chunkName);
        !placed) {
        printError(placed.error().describe());
        return kFailure;
    }
    std::cout << core::rebuiltChunksText(static_cast<std::int64_t>(rebuilt.value().size())) << ": "
              << chunkListText(lost) << "; " << set << " is whole\n";
    return rewriteRecovery(directory, descriptor, assessment, progress, progressLine) ? kSuccess
                                                                                      : kFailure;
}

} // namespace quarvel::cli
