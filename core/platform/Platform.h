#pragma once

#include "Error.h"
#include "FileOps.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What each platform folder supplies beneath FileOps.h: open files and the
// few name-level calls the portable code is built on. Paths are UTF-8.
namespace quarvel::core::platform {

enum class OpenMode
{
    Read,  // an existing file; a directory is refused
    Update // read and write, created when missing, never truncated
};

Result<std::unique_ptr<FileDevice>> openFile(const std::string& path, OpenMode mode);

enum class FileType
{
    Regular,
    Directory,
    Other
};

// Tells two names of one file apart from two files.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileStatus
{
    FileType type = FileType::Other;
    std::int64_t length = 0;
    FileIdentity identity;
    std::uint32_t permissions = 0; // the platform's permission bits
};

// The status of path, following links when followLinks is set.
Result<FileStatus> statusOf(const std::string& path, bool followLinks);
// Every name of directory, hidden ones too, in no particular order.
Result<std::vector<std::string>> listNames(const std::string& directory);
Status makeDirectory(const std::string& path);
Status removeName(const std::string& path);
Status setPermissions(const std::string& path, std::uint32_t permissions);

} // namespace quarvel::core::platform
