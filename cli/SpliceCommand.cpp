#include "Commands.h"

#include "CommandSyntax.h"
#include "Console.h"
#include "ConsoleSpliceHost.h"

namespace quarvel::cli {

namespace {

constexpr const char* kHelp = R"(Usage: quarvel splice [DIR]
Rebuild the file that the chunk set in DIR (default: the current directory)
describes: DIR/chunk1 .. DIR/chunkN, in order, into DIR/NAME, where NAME comes
from DIR/slice.dat. An existing file of that name is overwritten from its first
byte. The result is verified by its length. Names are matched without regard to
case (Chunk1 finds chunk1, Slice.dat finds slice.dat).

  -h, --help   show this help

On success the path of the rebuilt file is printed on standard output. A chunk
counter is shown when standard error is a terminal. When a chunk is missing the
run stops and the partial file is left in place. Exit status: 0 when the file
is rebuilt and verified, 1 otherwise, 2 for a usage error.
)";

constexpr CommandSyntax kSyntax{"splice", {}, "DIR", 0, 1, kHelp};

} // namespace

int spliceCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const std::string directory = std::get<Arguments>(parsed).operandOr(".");
    ConsoleSpliceHost host(directory);
    const auto result = core::runSplice(directory, host);
    return result.outcome == core::SpliceOutcome::Verified ? kSuccess : kFailure;
}

} // namespace quarvel::cli
