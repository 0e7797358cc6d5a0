/*
 * Picks the command from the first word, hands it the remaining words and returns its status to
 * the shell. Any other word, or none, is a usage error. Standard output is closed last, since a
 * failure there has to change the status.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/StandardOutput.h"

#include <string>
#include <vector>

// quarvel-full: the commands that quarvel hands over, started by quarvel with
// its own arguments.
namespace {

int dispatch(const std::vector<std::string>& words)
{
    using namespace quarvel::cli;
    const std::string command = words.empty() ? std::string() : words.front();
    // With no words the offset is 0, as stepping past the end would be undefined.
    const std::span<const std::string> rest(words.begin() + (words.empty() ? 0 : 1), words.end());
    if (command == "slice")
        return sliceCommand(rest);
    if (command == "upload")
        return uploadCommand(rest);
    if (command == "mail")
        return mailCommand(rest);
    return usageError("quarvel-full runs slice, upload and mail; use quarvel");
}

} // namespace

int main(int argc, char* argv[])
{
    const int status = dispatch(std::vector<std::string>(argv + 1, argv + argc));
    return quarvel::cli::closeStandardOutput() ? status : quarvel::cli::kFailure;
}
