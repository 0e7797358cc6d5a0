#include "cli/SetProblemText.h"

#include "core/FileOps.h"
#include "core/RebuildLeftovers.h"

namespace quarvel::cli {

std::string chunkProblemText(std::int64_t chunk, std::int64_t chunkCount, core::ChunkFault fault,
                             const core::Error& error)
{
    // A chunk that is there but no readable file (a FIFO, a folder) is not
    // reported as missing.
    const char* what = fault != core::ChunkFault::Missing        ? " is damaged: "
                       : error.kind == core::ErrorKind::NotFound ? " could not be found: "
                                                                 : " could not be read: ";
    return "chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount) + what +
           error.describe();
}

std::string setProblemText(const core::SetProblem& problem, std::int64_t chunkCount)
{
    if (problem.chunk == 0)
        return problem.error.describe();
    return chunkProblemText(problem.chunk, chunkCount, problem.fault, problem.error);
}

std::string leftoversText(const std::string& directory, const std::string& name)
{
    const auto leftovers = core::findRebuildLeftovers(directory, name);
    if (!leftovers)
        return {};
    std::string text;
    for (const std::string& leftover : leftovers.value()) {
        const std::string path = core::joinPath(directory, leftover);
        const auto length = core::fileLength(path);
        text += path + ": left by a rebuild that did not finish (" +
                std::to_string(length ? length.value() : 0) +
                " bytes); the next splice removes it\n";
    }
    return text;
}

} // namespace quarvel::cli
