#include "SetProblemText.h"

namespace quarvel::cli {

std::string chunkProblemText(std::int64_t chunk, std::int64_t chunkCount, core::ChunkFault fault,
                             const core::Error& error)
{
    const char* what =
        fault == core::ChunkFault::Missing ? " could not be found: " : " is damaged: ";
    return "chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount) + what +
           error.describe();
}

std::string setProblemText(const core::SetProblem& problem, std::int64_t chunkCount)
{
    if (problem.chunk == 0)
        return problem.error.describe();
    return chunkProblemText(problem.chunk, chunkCount, problem.fault, problem.error);
}

} // namespace quarvel::cli
