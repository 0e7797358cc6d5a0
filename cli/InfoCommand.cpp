/*
 * Prints what a chunk set's descriptor says and how the files in the folder compare with it. One
 * listing of the folder is passed to the descriptor lookup, the completeness check and the
 * recovery count, so these match names against the same snapshot. Only a folder or descriptor that
 * cannot be read makes the command fail; flaws in the set are part of the report.
 */
#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/SetProblemText.h"
#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/SetCheck.h"
#include "core/SetRepair.h"

#include <algorithm>
#include <iostream>

namespace quarvel::cli {

namespace {

constexpr const char* kHelp = R"(Usage: quarvel info [DIR]
Show the descriptor of the chunk set in DIR (default: the current directory):
the original file's name, its length, the chunk count, the slice size and the
last chunk's length, whether the set is complete (chunk1 .. chunkN all
present, each of the slice size but the last, which holds the rest), and
whether it carries content digests, which 'quarvel verify' checks, and its
recovery chunks: how many, of what size, how many lie there and how many lost
chunks they can rebuild. Names are matched without regard to case.

  -h, --help   show this help

Exit status: 0 when the descriptor could be read (complete or not), 1 when it
could not, 2 for a usage error.
)";

// No options of its own, and zero to one operand, which makes DIR optional.
constexpr CommandSyntax kSyntax{"info", {}, "DIR", 0, 1, kHelp};

// "low" or "low to high".
std::string span(std::int64_t low, std::int64_t high)
{
    return std::to_string(low) + (low == high ? "" : " to " + std::to_string(high));
}

// The recovery block: how many recovery chunks, of what size, how many lie
// there, and what they can rebuild.
std::string recoveryText(const std::string& directory, const core::NameIndex& names,
                         const core::Descriptor& descriptor)
{
    if (!descriptor.recovery)
        return "none; a lost chunk cannot be rebuilt";
    const core::RecoveryLayout& layout = descriptor.recovery->layout;
    // Only the number of recovery chunks present is used from this assessment, so no list of chunk
    // problems is passed in.
    const std::int64_t present =
        core::assessRepair(directory, names, descriptor, {}).recoveryPresent;
    std::string text = std::to_string(layout.recoveryCount()) + " of " +
                       std::to_string(descriptor.recovery->length) + " bytes (" +
                       std::to_string(present) +
                       " present by their length; 'quarvel verify' checks their content), ";
    // With a single group the losses may fall anywhere, so one total says it all; with several,
    // the limit holds for each group separately.
    if (layout.groups() == 1)
        return text + "one code over all " + std::to_string(layout.chunkCount) + " chunks: " +
               (layout.recoveryCount() == 1
                    ? std::string("any one lost chunk")
                    : "any " + std::to_string(layout.recoveryCount()) + " lost chunks") +
               " can be rebuilt";
    // The iterators are dereferenced below, so shares must not be empty. The group sizes are given
    // as last group, then first, which is a proper low and high only while sizes never rise with
    // the index: 10 chunks dealt round 3 groups make 4, 3 and 3, shown as "3 to 4".
    const auto [fewest, most] = std::minmax_element(layout.shares.begin(), layout.shares.end());
    return text + "in " + std::to_string(layout.groups()) + " interleaved groups of " +
           span(layout.chunksInGroup(layout.groups() - 1), layout.chunksInGroup(0)) +
           " chunks with " + span(*fewest, *most) +
           " each: every group rebuilds as many lost chunks as it has recovery chunks";
}

// Empty for a complete set, else what is wrong with the first chunk at fault.
std::string firstFlaw(const std::string& directory, const core::NameIndex& names,
                      const std::string& descriptorPath, const core::Descriptor& descriptor)
{
    // The descriptor itself is judged first, and the chunks are looked at only when it passes.
    if (core::Status rebuildable = core::checkRebuildable(descriptor, descriptorPath); !rebuildable)
        return rebuildable.error().reason;
    // This compares lengths, not content, so a chunk of the right length with altered bytes still
    // counts as complete here. A check that could not be carried out is returned as a flaw too,
    // and then shows up after "no, " in the report.
    const auto problems =
        core::checkChunks(directory, names, descriptor, core::CheckDepth::Lengths);
    if (!problems)
        return problems.error().describe();
    return problems.value().empty()
               ? std::string()
               : setProblemText(problems.value().front(), descriptor.chunkCount);
}

} // namespace

int infoCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    // The help or the usage error has been printed by now, so the status is simply passed on.
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
    // One listing of the folder finds slice.dat and every chunk.
    const auto names = core::NameIndex::of(directory);
    if (!names) {
        printError(names.error().describe());
        return kFailure;
    }
    // The lookup gives the name as the folder spells it, perhaps "SLICE.DAT", which matters where
    // file names are case-sensitive. When nothing matches, the standard name is used, so the read
    // below fails with an error about the expected path.
    const std::string stored = names.value().find(core::kDescriptorName);
    const std::string descriptorPath =
        core::joinPath(directory, stored.empty() ? core::kDescriptorName : stored);
    const auto read = core::readDescriptor(descriptorPath);
    if (!read) {
        printError(read.error().describe());
        return kFailure;
    }
    const core::Descriptor& descriptor = read.value();
    // Worked out before any output, since both the yes and the reason after "no" on the "complete"
    // line depend on it.
    const std::string flaw = firstFlaw(directory, names.value(), descriptorPath, descriptor);
    std::cout << "name:              " << descriptor.name << '\n'
              << "length:            " << descriptor.length << '\n'
              << "chunk count:       " << descriptor.chunkCount << '\n'
              << "slice size:        " << descriptor.sliceSize << '\n'
              << "last chunk length: " << descriptor.lastChunkLength << '\n'
              << "complete:          " << (flaw.empty() ? "yes" : "no, " + flaw) << '\n'
              << "digests:           "
              << (descriptor.digests ? "yes, XXH3-128 of the file and of every chunk "
                                       "('quarvel verify' checks them)"
                                     : "none; only the lengths can be checked")
              << '\n'
              << "recovery chunks:   " << recoveryText(directory, names.value(), descriptor) << '\n'
              << leftoversText(directory, descriptor);
    // An incomplete set still gives success, so a script has to read the "complete" line and not
    // the status.
    return kSuccess;
}

} // namespace quarvel::cli
