#pragma once

#include "core/SetCheck.h"

#include <cstdint>
#include <string>

namespace quarvel::cli {

// "chunk 4 of 7 is damaged: PATH: REASON", the words the splice uses too.
std::string chunkProblemText(std::int64_t chunk, std::int64_t chunkCount, core::ChunkFault fault,
                             const core::Error& error);

// One line for a problem that checkSet found.
std::string setProblemText(const core::SetProblem& problem, std::int64_t chunkCount);

// One line per temporary file that a killed rebuild of the set in directory
// left behind, saying the next splice removes it; empty when there is none.
std::string leftoversText(const std::string& directory, const std::string& name);

} // namespace quarvel::cli
