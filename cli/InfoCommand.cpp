#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/SetProblemText.h"
#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/SetCheck.h"

#include <iostream>

namespace quarvel::cli {

namespace {

constexpr const char* kHelp = R"(Usage: quarvel info [DIR]
Show the descriptor of the chunk set in DIR (default: the current directory):
the original file's name, its length, the chunk count, the slice size and the
last chunk's length, whether the set is complete (chunk1 .. chunkN all
present, each of the slice size but the last, which holds the rest), and
whether it carries content digests, which 'quarvel verify' checks. Names are
matched without regard to case.

  -h, --help   show this help

Exit status: 0 when the descriptor could be read (complete or not), 1 when it
could not, 2 for a usage error.
)";

constexpr CommandSyntax kSyntax{"info", {}, "DIR", 0, 1, kHelp};

// Empty for a complete set, else what is wrong with the first chunk at fault.
std::string firstFlaw(const std::string& directory, const core::NameIndex& names,
                      const std::string& descriptorPath, const core::Descriptor& descriptor)
{
    if (core::Status rebuildable = core::checkRebuildable(descriptor, descriptorPath); !rebuildable)
        return rebuildable.error().reason;
    const auto problems =
        core::checkChunks(directory, names, descriptor, core::CheckDepth::Lengths);
    return problems.empty() ? std::string()
                            : setProblemText(problems.front(), descriptor.chunkCount);
}

} // namespace

int infoCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
    // One listing of the folder finds slice.dat and every chunk.
    const auto names = core::NameIndex::of(directory);
    if (!names) {
        printError(names.error().describe());
        return kFailure;
    }
    const std::string stored = names.value().find(core::kDescriptorName);
    const std::string descriptorPath =
        core::joinPath(directory, stored.empty() ? core::kDescriptorName : stored);
    const auto read = core::readDescriptor(descriptorPath);
    if (!read) {
        printError(read.error().describe());
        return kFailure;
    }
    const core::Descriptor& descriptor = read.value();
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
              << leftoversText(directory, descriptor.name);
    return kSuccess;
}

} // namespace quarvel::cli
