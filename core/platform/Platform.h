#pragma once

#include "core/DiskRoom.h"
#include "core/Error.h"
#include "core/FileOps.h"
#include "core/FolderLock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What each platform folder supplies beneath FileOps.h: open files and the
// few name-level calls the portable code is built on. Paths are spelt as
// FileOps.h says: the file system's bytes on POSIX, UTF-8 on Windows.
namespace quarvel::core::platform {

Result<std::unique_ptr<FileDevice>> openFile(const std::string& path, OpenMode mode);

enum class FileType
{
    Regular,
    Directory,
    Other
};

struct FileStatus
{
    FileType type = FileType::Other;
    std::int64_t length = 0;
    FileIdentity identity;
    std::uint32_t permissions = 0; // the platform's permission bits
    // Times of the last change of content and of any change (content, links,
    // mode), in the platform's own ticks: compared, never shown.
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool ownedByUser = true; // the file belongs to the user who runs us
    // Names the file has; 0 when the system cannot tell.
    std::int64_t linkCount = 0;
};

// The status of path, following links when followLinks is set.
Result<FileStatus> statusOf(const std::string& path, bool followLinks);
// The spelling under which directory stores name, which exists: name itself
// where names tell case apart, the directory's own case where they do not.
std::string storedSpelling(const std::string& directory, const std::string& name);
// Every name of directory, hidden ones too, in no particular order.
Result<std::vector<std::string>> listNames(const std::string& directory);
Status makeDirectory(const std::string& path);
Status removeName(const std::string& path);
Status setPermissions(const std::string& path, std::uint32_t permissions);
Status renameName(const std::string& from, const std::string& to);
Status syncDirectory(const std::string& path);
Result<std::unique_ptr<SyncTarget>> openFileSystem(const std::string& path);
Result<std::unique_ptr<SyncTarget>> openFileForSync(const std::string& path);
// An exclusive lock on the folder path, taken at once or not at all: an
// empty pointer while another holder has it. Where the system keeps no such
// locks, a lock that guards nothing.
Result<std::unique_ptr<FolderLock>> tryLockFolder(const std::string& path);
// The room left on the file system that holds path.
Result<DiskRoom> diskRoom(const std::string& path);
// The process's current folder, and the folder of its executable file.
Result<std::string> currentDirectory();
Result<std::string> programDirectory();
// The user's home folder: HOME, else the password database on POSIX; the
// user's profile folder on Windows.
Result<std::string> homeDirectory();

// size bytes of zeros, mapped as first touched; nullptr when refused.
void* allocateZeroed(std::size_t size);
void releaseZeroed(void* memory, std::size_t size);
// Maps the pages of allocateZeroed's memory now, on the calling thread,
// without changing a byte, where the system can: writers at work in the
// same memory meanwhile are safe.
void populateZeroed(void* memory, std::size_t size);

} // namespace quarvel::core::platform
