/*
 * Turns the words after "upload" into one uploadSet call: the directory, the original file's name
 * from the set's descriptor, and which files to send. The name serves the links page alone, so a
 * descriptor that cannot be read is reported and the upload goes on with an empty name. The exit
 * status is the parser's when it gives one, otherwise uploadSet's.
 */
#include "cli/Commands.h"

#include "cli/CommandSyntax.h"
#include "cli/Console.h"
#include "cli/SliceUpload.h"

#include "core/ChunkSet.h"

namespace quarvel::cli {
namespace {

constexpr const char* kHelp = R"(Usage: quarvel upload [DIR] [--all]
Upload the chunk set in DIR (default: the current directory), sliced before,
with the FTP settings of the options dialog. Only the set's own files go
(chunks, recovery chunks, slice.dat, Mendrel, Mendrel.exe, links.htm), each
the file itself, never a link, and a chunk of the length the set gives it;
any other name is said and left out. First the remote folder is listed and
its slice.dat read: where that is the set's own, byte for byte, only the
files the folder lacks, or holds at another size, are sent; otherwise every
file is. Every file sent is proven by reading its size back. The password is
the saved one, or QUARVEL_FTP_PASSWORD when none is saved.

  --all        send every file of the set, whatever the server holds
  -h, --help   show this help

Exit status: 0 when every file sent has arrived, 1 otherwise, 2 for a usage
error.
)";

constexpr KnownOption kOptions[] = {{"all", false}};
constexpr CommandSyntax kSyntax{"upload", kOptions, "DIR", 0, 1, kHelp};

// The original file's name as the set's descriptor holds it, for the links
// page; empty, said, when the descriptor cannot be read.
std::string originalName(const std::string& directory)
{
    // The index gives the descriptor's name as the folder spells it, which may differ in case.
    // When the folder cannot be indexed or the name is not found, the standard spelling is tried,
    // so that readDescriptor supplies the error to print.
    const auto names = core::NameIndex::of(directory);
    const std::string stored = names ? names.value().find(core::kDescriptorName) : "";
    const auto read = core::readDescriptor(
        core::joinPath(directory, stored.empty() ? core::kDescriptorName : stored));
    if (!read) {
        printError("upload: " + read.error().describe() +
                   "; the links page names no original file");
        return {};
    }
    return read.value().name;
}

} // namespace

int uploadCommand(std::span<const std::string> words)
{
    auto parsed = parseCommand(kSyntax, words);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& arguments = std::get<Arguments>(parsed);
    const std::string directory = arguments.operandOr(".");
    return uploadSet(directory, originalName(directory),
                     arguments.has("all") ? UploadSelection::Everything
                                          : UploadSelection::MissingOnly);
}

} // namespace quarvel::cli
