#pragma once

#include "core/Error.h"
#include "core/FileOps.h"

#include <string>
#include <vector>

// The temporary files a rebuild writes beside its output, ".NAME.partN", and
// what a killed rebuild leaves of them.
namespace quarvel::core {

// The temporary name of a rebuild of name, for attempt 0, 1, ...
std::string rebuildTemporaryName(const std::string& name, int attempt);

// A new file of the first temporary name of name in directory that nothing
// holds yet. Hidden by its leading ".", so no reader takes it for a set's
// file or an original.
Result<BinaryFile> createRebuildTemporary(const std::string& directory, const std::string& name);

// The names of directory that a killed rebuild of name left (of any name
// when name is empty): regular files, no links, of the user's own, sorted.
Result<std::vector<std::string>> findRebuildLeftovers(const std::string& directory,
                                                      const std::string& name);

// Removes what findRebuildLeftovers finds; each may hold gigabytes.
Status removeRebuildLeftovers(const std::string& directory, const std::string& name);

} // namespace quarvel::core
