#include "core/RoomCheck.h"

#include "core/DescriptorExtension.h"
#include "core/DiskRoom.h"
#include "core/FileOps.h"
#include "core/SliceRun.h"
#include "core/platform/Platform.h"

#include <filesystem>

namespace quarvel::core {

namespace {

std::int64_t inBlocks(std::int64_t bytes, std::int64_t block)
{
    return (bytes + block - 1) / block * block;
}

// The folder that will hold the set, or the nearest one above it that exists.
std::string existingFolderOf(const std::string& workDir)
{
    std::filesystem::path folder(workDir);
    while (!folder.empty() && !isDirectory(folder.string())) {
        const std::filesystem::path parent = folder.parent_path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder.empty() ? std::string(".") : folder.string();
}

// What deleting the folder's ordinary files gives back. A link frees only
// itself, and a file with another name elsewhere frees nothing, so only
// files proper of one name count; where the system cannot tell the names,
// nothing does.
std::int64_t freedByPurge(const std::string& workDir, std::int64_t block)
{
    const auto names = listOrdinaryFiles(workDir);
    if (!names)
        return 0;
    std::int64_t freed = 0;
    for (const std::string& name : names.value()) {
        const auto status = platform::statusOf(joinPath(workDir, name), false);
        if (status && status.value().type == platform::FileType::Regular &&
            status.value().linkCount == 1)
            freed += inBlocks(status.value().length, block);
    }
    return freed;
}

} // namespace

std::optional<RoomCheck> checkRoom(const SlicePlan& plan, const std::string& splicerPath,
                                   bool purgeDeletes, KitChoice kit)
{
    const auto room = diskRoomOf(existingFolderOf(plan.workDir));
    if (!room)
        return std::nullopt;
    const std::int64_t block = room.value().blockSize;
    RoomCheck check;
    check.needed = plan.fullChunks * inBlocks(plan.sliceSize, block) +
                   inBlocks(plan.remainder, block) +
                   inBlocks(descriptorLength(plan.chunkCount, plan.recovery), block);
    if (plan.recovery)
        check.needed += plan.recovery->recoveryCount() * inBlocks(plan.sliceSize, block);
    for (const std::string& program : kitPrograms(splicerPath, kit)) {
        if (const auto length = fileLength(program); length && isOrdinaryFile(program))
            check.needed += inBlocks(length.value(), block);
    }
    check.available = room.value().freeBytes;
    if (purgeDeletes && isDirectory(plan.workDir))
        check.available += freedByPurge(plan.workDir, block);
    return check;
}

} // namespace quarvel::core
