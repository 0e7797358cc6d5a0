/*
 * Words the problems and leftovers of a chunk set for the console. The functions build and return
 * text without printing it, and the two list functions share one style, commas with a final "and",
 * though only chunkListText cuts a long list short.
 */
#include "cli/SetProblemText.h"

#include "core/FileOps.h"
#include "core/RebuildLeftovers.h"

#include <algorithm>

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

std::vector<std::int64_t> lostChunks(const std::vector<core::SetProblem>& problems)
{
    std::vector<std::int64_t> chunks;
    for (const core::SetProblem& problem : problems) {
        // Chunk 0 marks a problem of the set as a whole, which no single chunk can answer for.
        // Nothing is sorted here, so the numbers come out in the order that problems has them.
        if (problem.chunk > 0)
            chunks.push_back(problem.chunk);
    }
    return chunks;
}

std::string chunkListText(const std::vector<std::int64_t>& chunks)
{
    constexpr std::size_t kShown = 10;
    const std::size_t shown = std::min(chunks.size(), kShown);
    std::string text = chunks.size() == 1 ? "chunk " : "chunks ";
    for (std::size_t i = 0; i < shown; ++i) {
        // The "and" before the last number is kept for a complete list. A cut one goes on with
        // commas, since the count of the rest brings its own "and".
        if (i > 0)
            text += i + 1 == shown && shown == chunks.size() ? " and " : ", ";
        text += std::to_string(chunks[i]);
    }
    // With 198 chunks, ten are listed and 198 - 10 gives "and 188 more".
    if (chunks.size() > shown)
        text += " and " + std::to_string(chunks.size() - shown) + " more";
    return text;
}

std::string nameListText(std::string (*nameOf)(int), const std::vector<std::int64_t>& numbers)
{
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += i + 1 == numbers.size() ? " and " : ", ";
        text += nameOf(static_cast<int>(numbers[i]));
    }
    return text;
}

std::string setProblemText(const core::SetProblem& problem, std::int64_t chunkCount)
{
    // A problem of the whole set has no chunk number to name, so its error stands alone.
    if (problem.chunk == 0)
        return problem.error.describe();
    return chunkProblemText(problem.chunk, chunkCount, problem.fault, problem.error);
}

std::string leftoversText(const std::string& directory, const core::Descriptor& descriptor)
{
    const auto leftovers = core::findSetLeftovers(directory, descriptor);
    // A search that fails gives the same empty text as one that finds nothing; the caller cannot
    // tell them apart.
    if (!leftovers)
        return {};
    std::string text;
    for (const std::string& leftover : leftovers.value()) {
        const std::string path = core::joinPath(directory, leftover);
        const auto length = core::fileLength(path);
        // A file whose length cannot be read is still listed, with 0 bytes.
        text += path + ": left by a rebuild that did not finish (" +
                std::to_string(length ? length.value() : 0) +
                " bytes); the next splice or repair removes it\n";
    }
    return text;
}

} // namespace quarvel::cli
