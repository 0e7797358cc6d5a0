#include "Commands.h"

#include "ChunkSet.h"
#include "CommandSyntax.h"
#include "Console.h"
#include "FileOps.h"

#include <iostream>

namespace quarvel::cli {

namespace {

constexpr const char* kHelp = R"(Usage: quarvel info [DIR]
Show the descriptor of the chunk set in DIR (default: the current directory):
the original file's name, its length, the chunk count, the slice size and the
last chunk's length, and whether the set is complete: chunk1 .. chunkN all
present, each of the slice size but the last, which holds the rest. Names are
matched without regard to case.

  -h, --help   show this help

Exit status: 0 when the descriptor could be read (complete or not), 1 when it
could not, 2 for a usage error.
)";

constexpr CommandSyntax kSyntax{"info", {}, "DIR", 0, 1, kHelp};

// Empty for a complete set, else what is wrong with the first chunk at fault.
std::string firstFlaw(const std::string& directory, const core::Descriptor& descriptor)
{
    // Record 3 is written last: zero means the slice run never finished.
    if (descriptor.chunkCount == 0)
        return "the descriptor holds no chunk count, so the slice did not finish";
    for (std::int32_t i = 1; i <= descriptor.chunkCount; ++i) {
        const std::string path = core::pathIgnoringCase(directory, core::chunkName(i));
        const std::int64_t expected =
            i < descriptor.chunkCount ? descriptor.sliceSize : descriptor.lastChunkLength;
        const auto length = core::fileLength(path);
        if (!length || !core::isOrdinaryFile(path))
            return core::chunkName(i) + " is missing";
        if (length.value() != expected)
            return core::chunkName(i) + " holds " + std::to_string(length.value()) +
                   " bytes instead of " + std::to_string(expected);
    }
    return {};
}

} // namespace

int infoCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
    const auto read =
        core::readDescriptor(core::pathIgnoringCase(directory, core::kDescriptorName));
    if (!read) {
        printError(read.error().describe());
        return kFailure;
    }
    const core::Descriptor& descriptor = read.value();
    const std::string flaw = firstFlaw(directory, descriptor);
    std::cout << "name:              " << descriptor.name << '\n'
              << "length:            " << descriptor.length << '\n'
              << "chunk count:       " << descriptor.chunkCount << '\n'
              << "slice size:        " << descriptor.sliceSize << '\n'
              << "last chunk length: " << descriptor.lastChunkLength << '\n'
              << "complete:          " << (flaw.empty() ? "yes" : "no, " + flaw) << '\n';
    return kSuccess;
}

} // namespace quarvel::cli
