#pragma once

#include "core/ChunkReader.h"
#include "core/ChunkSet.h"
#include "core/Error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A chunk set checked without rebuilding it: what `quarvel verify` and
// `quarvel info` report.
namespace quarvel::core {

enum class CheckDepth
{
    Lengths, // every chunk there, a regular file of its length
    Content  // and, where the set carries digests, of its content
};

struct SetProblem
{
    std::int64_t chunk = 0; // 1 to N; 0 for the set as a whole
    ChunkFault fault = ChunkFault::Damaged;
    Error error;
};

struct SetCheck
{
    Descriptor descriptor;
    std::vector<SetProblem> problems; // in chunk order; empty for a whole set
};

// Checks every chunk of the set in directory and lists each problem. The
// error is the descriptor's: NotFound when there is none, else why it cannot
// be used; or what stopped the check itself. onChunk, when given, hears of
// each chunk before it is read; when it answers false the check stops there,
// with the problems found so far.
using CheckProgress = std::function<bool(std::int64_t chunk, std::int64_t count)>;
Result<SetCheck> checkSet(const std::string& directory, CheckDepth depth,
                          const CheckProgress& onChunk = nullptr);

// The same for a descriptor already read from directory, whose names were
// listed once into names: the problems of its chunks, or what stopped the
// check itself (a thread of it that failed).
Result<std::vector<SetProblem>> checkChunks(const std::string& directory, const NameIndex& names,
                                            const Descriptor& descriptor, CheckDepth depth,
                                            const CheckProgress& onChunk = nullptr);

} // namespace quarvel::core
