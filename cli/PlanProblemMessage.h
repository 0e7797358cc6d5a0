#pragma once

#include "core/SlicePlan.h"

#include <cstdint>
#include <string>

namespace quarvel::cli {

// The message for a slice request that makeSlicePlan refused, naming the
// file, the size or the directory at fault; setName is the name asked for
// with --name, empty for the file's own.
std::string planProblemMessage(const core::PlanRefusal& refusal, const std::string& sourcePath,
                               const std::string& workDir, std::int64_t sliceSize,
                               const std::string& setName);

} // namespace quarvel::cli
