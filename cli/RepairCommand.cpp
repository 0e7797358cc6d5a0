#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/ProgressLine.h"
#include "cli/SetProblemText.h"
#include "core/FileOps.h"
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

// Puts each proven chunk in its place, under the name the set already uses
// for it when there is one. The rebuilt bytes reach the disk before any
// name points at them, so a crash cannot leave an empty chunk where a
// damaged one was.
core::Status putInPlace(core::SyncTarget& fileSystem, const std::string& directory,
                        const core::NameIndex& names,
                        const std::map<std::int64_t, std::string>& rebuilt)
{
    if (core::Status synced = fileSystem.sync(); !synced)
        return synced;
    for (const auto& [chunk, path] : rebuilt) {
        const std::string stored = names.find(core::chunkName(static_cast<int>(chunk)));
        const std::string target = core::joinPath(
            directory, stored.empty() ? core::chunkName(static_cast<int>(chunk)) : stored);
        if (core::Status renamed = core::renameFile(path, target); !renamed)
            return renamed;
    }
    return core::syncDirectory(directory);
}

} // namespace

int repairCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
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
    const std::string set = "the set of " + descriptor.name;
    const std::vector<std::int64_t> lost = lostChunks(checked.value().problems);
    if (checked.value().problems.empty()) {
        std::cout << set << " is whole; nothing to repair\n";
        return kSuccess;
    }
    if (lost.empty()) {
        printError(set + " cannot be repaired: its chunks together are not the original it "
                         "describes");
        return kFailure;
    }
    const core::RepairAssessment assessment =
        core::assessRepair(directory, names.value(), descriptor, lost, progress);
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
    if (core::Status placed =
            putInPlace(*fileSystem.value(), directory, names.value(), rebuilt.value());
        !placed) {
        for (const auto& [chunk, path] : rebuilt.value())
            (void)core::removeFile(path);
        printError(placed.error().describe());
        return kFailure;
    }
    std::cout << core::rebuiltChunksText(static_cast<std::int64_t>(rebuilt.value().size())) << ": "
              << chunkListText(lost) << "; " << set << " is whole\n";
    return kSuccess;
}

} // namespace quarvel::cli
