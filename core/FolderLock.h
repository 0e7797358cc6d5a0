#pragma once

#include "core/Error.h"

#include <memory>
#include <string>

// One writer at a time in a set's folder: a slice, a splice or a repair
// holds its folder until its files are complete, so that two runs never
// write or clear each other's files.
namespace quarvel::core {

// Held until destroyed.
class FolderLock
{
public:
    virtual ~FolderLock() = default;
};

// Takes directory for this run, waiting a moment for another run that holds
// it; "another Quarvel run is writing DIR" when it does not let go. Where the
// system keeps no locks on such a folder, the run goes on unguarded.
Result<std::unique_ptr<FolderLock>> lockFolder(const std::string& directory);

} // namespace quarvel::core
