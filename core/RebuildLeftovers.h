#pragma once

#include "core/ChunkSet.h"
#include "core/Error.h"
#include "core/FileOps.h"

#include <string>
#include <vector>

// The temporary files a rebuild writes beside its output, ".NAME.partN", and
// beside a set's chunks, ".chunkK.partN", and what a killed rebuild leaves of
// them.
namespace quarvel::core {

// The temporary name of a rebuild of name, for attempt 0, 1, ...
std::string rebuildTemporaryName(const std::string& name, int attempt);

// A new file of the first temporary name of name in directory that nothing
// holds yet. Hidden by its leading ".", so no reader takes it for a set's
// file or an original.
Result<BinaryFile> createRebuildTemporary(const std::string& directory, const std::string& name);

// The names of directory of a rebuild's temporary kind, of any name:
// regular files, no links, of the user's own, sorted. Whose they are, the
// name alone cannot prove.
Result<std::vector<std::string>> findTemporaryNames(const std::string& directory);

// Those that killed rebuilds of the set of descriptor left: of its
// original's name, of its chunks and of its recovery chunks.
Result<std::vector<std::string>> findSetLeftovers(const std::string& directory,
                                                  const Descriptor& descriptor);

// Removes what findSetLeftovers finds; each may hold gigabytes.
Status removeSetLeftovers(const std::string& directory, const Descriptor& descriptor);

} // namespace quarvel::core
