#pragma once

#include "core/RecoveryLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace quarvel::core {

// A checked slice request: L = F x S + R with 0 <= R < S and N = F + 1.
struct SlicePlan
{
    std::string sourcePath;
    std::string sourceName; // the set's name for it: as the source's directory
                            // stores it, unless another name was asked for
    std::string workDir;
    std::int64_t length = 0;     // L
    std::int64_t sliceSize = 0;  // S
    std::int64_t fullChunks = 0; // F
    std::int64_t remainder = 0;  // R, the last chunk's length
    std::int64_t chunkCount = 0; // N
    // recovery1 .. recoveryM to write after the chunks, when asked for
    std::optional<RecoveryLayout> recovery;
};

// Why a request cannot be sliced, in the order the checks run.
enum class PlanProblem
{
    NoSource,         // empty source path
    SourceMissing,    // no ordinary, visible file at that path
    SizeNotPositive,  // no whole number, 0 or negative
    SizeTooLarge,     // S > L
    TooManyChunks,    // N > 32,766
    NameTooLong,      // the name does not fit record 1
    NameNotAllowed,   // the name breaks the readers' rule (see brokenWrittenNameRule)
    NameNotOnWindows, // Mendrel.exe could not rebuild it (see brokenWindowsNameRule)
    SourceInWorkDir,  // the purge would delete the source
};

// A refused request, with the numbers its message needs, so that no host
// measures the source again.
struct PlanRefusal
{
    PlanProblem problem;
    std::int64_t length = 0;     // the source's length, once known (SizeTooLarge on)
    std::int64_t chunkCount = 0; // TooManyChunks: the chunks the size would make
    std::int64_t chunkLimit = 0; // TooManyChunks: the most a set may hold
};

// sliceSize <= 0 stands for "no whole number could be taken from the text".
// setName, when not empty, is the name the set gives the original instead
// of the source's own (record 1; the chunks are the same). The set always
// carries Mendrel.exe, so the name must be one Windows takes too.
std::variant<SlicePlan, PlanRefusal> makeSlicePlan(const std::string& sourcePath,
                                                   const std::string& workDir,
                                                   std::int64_t sliceSize,
                                                   const std::string& setName = {});

// Removes one trailing "/", but never turns the root "/" into an empty text.
std::string trimTrailingSeparator(const std::string& directory);

} // namespace quarvel::core
