/*
 * Maps the words after "splice" to one run of core::runSplice and its outcome to an exit status.
 * The directory falls back to the current one, and a host object made for that directory
 * accompanies the run.
 */
#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/ConsoleSpliceHost.h"

namespace quarvel::cli {

namespace {

constexpr const char* kHelp = R"(Usage: quarvel splice [DIR]
Rebuild the file that the chunk set in DIR (default: the current directory)
describes: DIR/chunk1 .. DIR/chunkN, in order, into DIR/NAME, where NAME comes
from DIR/slice.dat. Each chunk must be a regular file of the length the set
gives it. The file is rebuilt beside NAME and replaces it only once it is whole
and on the disk. Names are matched without regard to case; the writer's own
spelling (chunk1, slice.dat) wins over any other.

  -h, --help   show this help

On success the path of the rebuilt file is printed on standard output. A chunk
counter is shown when standard error is a terminal. When a chunk is missing or
damaged the run stops; nothing is written under the file's name. Exit status:
0 when the file is rebuilt and verified, 1 otherwise, 2 for a usage error.
)";

constexpr CommandSyntax kSyntax{"splice", {}, "DIR", 0, 1, kHelp};

} // namespace

int spliceCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    // parseCommand yields either a finished exit status or the Arguments. std::get below throws on
    // the wrong alternative, so the status has to be ruled out first.
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
    ConsoleSpliceHost host(directory);
    const auto result = core::runSplice(directory, host);
    // Verified alone counts as success; any other outcome becomes kFailure.
    return result.outcome == core::SpliceOutcome::Verified ? kSuccess : kFailure;
}

} // namespace quarvel::cli
