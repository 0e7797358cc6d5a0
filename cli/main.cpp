/*
 * Picks a command by the first word and makes its result the exit status of the process. main
 * hands a full-program command to runFullProgram with argv as it came and returns that result
 * directly. Everything else goes through dispatch, and its status stands only if standard output
 * could be closed, so that call has to come after all output.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/FullProgram.h"
#include "cli/StandardOutput.h"
#include "core/Version.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp = R"(Usage: quarvel COMMAND [ARGUMENTS]
Slice a file into numbered chunks and splice them back together.

Commands:
  slice FILE --size SIZE --dir DIR [--yes] [--upload] [--mail-to ADDRESS]
        [--recovery PERCENT%|COUNT]
                 cut FILE into DIR/chunk1 .. chunkN and DIR/slice.dat
  splice [DIR]   rebuild the original file from the chunk set in DIR
  info [DIR]     show the chunk set's descriptor and whether the set is complete
  verify [DIR]   check every chunk of the set by its length and digest
  repair [DIR]   rebuild lost chunks from the set's recovery chunks
  upload [DIR] [--all]
                 upload the set in DIR again: the files the server lacks, or all
  mail [DIR] --to ADDRESS [--chunks LIST] [--kit]
                 mail the set in DIR: every chunk, the recovery chunks and the
                 additional files, or the chunks and files chosen

  -h, --help     show this help
  --version      show the version

'quarvel COMMAND --help' shows a command's own help.
Messages go to standard error. Exit status: 0 on success, 1 on failure, 2 for
a usage error.
)";

int dispatch(const std::vector<std::string>& words)
{
    using namespace quarvel::cli;
    // front() is undefined on an empty vector, so this test has to come first.
    if (words.empty())
        return usageError("missing command");
    const std::string& command = words.front();
    // A view into words, not a copy, so words must outlive the command; it is empty when the
    // command stands alone.
    const std::span<const std::string> rest(words.begin() + 1, words.end());
    if (command == "splice")
        return spliceCommand(rest);
    if (command == "info")
        return infoCommand(rest);
    if (command == "verify")
        return verifyCommand(rest);
    if (command == "repair")
        return repairCommand(rest);
    if (command == "--help" || command == "-h") {
        std::cout << kHelp;
        return kSuccess;
    }
    if (command == "--version") {
        std::cout << "quarvel " << quarvel::kVersionText << '\n';
        return kSuccess;
    }
    // Tested after the known options, or --help and --version would be refused here.
    if (command.starts_with('-'))
        return usageError("unrecognized option '" + command + "'");
    return usageError("unknown command '" + command + "'");
}

} // namespace

int main(int argc, char* argv[])
{
    // dispatch has no branch for slice or mail, so either one would be called unknown if it got
    // past this test.
    if (argc > 1 && quarvel::cli::isFullProgramCommand(argv[1]))
        return quarvel::cli::runFullProgram(argv);
    const int status = dispatch(std::vector<std::string>(argv + 1, argv + argc));
    // Output that never arrived is a failure, as with cat > /dev/full.
    return quarvel::cli::closeStandardOutput() ? status : quarvel::cli::kFailure;
}
