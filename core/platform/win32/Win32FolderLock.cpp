#include "core/platform/Platform.h"

namespace quarvel::core::platform {

namespace {

class UnguardedFolder final : public FolderLock
{
};

} // namespace

// Windows locks byte ranges of files, not folders, and a lock file would
// travel with the set: Mendrel.exe runs unguarded.
Result<std::unique_ptr<FolderLock>> tryLockFolder(const std::string& /*path*/)
{
    return std::unique_ptr<FolderLock>(std::make_unique<UnguardedFolder>());
}

} // namespace quarvel::core::platform
