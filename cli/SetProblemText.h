#pragma once

#include "core/SetCheck.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::cli {

// "chunk 4 of 7 is damaged: PATH: REASON", the words the splice uses too.
std::string chunkProblemText(std::int64_t chunk, std::int64_t chunkCount, core::ChunkFault fault,
                             const core::Error& error);

// One line for a problem that checkSet found.
std::string setProblemText(const core::SetProblem& problem, std::int64_t chunkCount);

// The chunks (1 to N) among problems, ascending.
std::vector<std::int64_t> lostChunks(const std::vector<core::SetProblem>& problems);

// "chunk 3", "chunks 3 and 7", "chunks 3, 5 and 7"; the first ten, then
// "and 188 more".
std::string chunkListText(const std::vector<std::int64_t>& chunks);

// "chunk2", "chunk2 and chunk5", "recovery1, recovery3 and recovery4": the
// files of numbers as nameOf names them.
std::string nameListText(std::string (*nameOf)(int), const std::vector<std::int64_t>& numbers);

// One line per temporary file that a killed rebuild of the set in directory
// left behind, saying the next splice or repair removes it; empty when there
// is none.
std::string leftoversText(const std::string& directory, const core::Descriptor& descriptor);

} // namespace quarvel::cli
