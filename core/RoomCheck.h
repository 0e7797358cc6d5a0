#pragma once

#include "core/KitChoice.h"
#include "core/SlicePlan.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::core {

// The room a slice run needs in its working directory against the room it
// will find there, both in bytes.
struct RoomCheck
{
    // Chunks, descriptor and the copied kit programs, each file rounded up
    // to the file system's block.
    std::int64_t needed = 0;
    // Free now, plus what the purge frees when it deletes the folder's
    // files for good (a trash on the same file system frees nothing).
    std::int64_t available = 0;

    bool enough() const { return needed <= available; }
};

// Weighs plan, whose run copies the kit programs of splicerPath and kit (see
// kitPrograms), against the file system of its working directory, or of the
// nearest folder above it while it does not exist yet. purgeDeletes: the
// purge deletes for good rather than moving the files to a trash. Nothing
// when that file system cannot tell its room: the run then learns it as it
// writes.
std::optional<RoomCheck> checkRoom(const SlicePlan& plan, const std::string& splicerPath,
                                   bool purgeDeletes, KitChoice kit = KitChoice::Both);

} // namespace quarvel::core
