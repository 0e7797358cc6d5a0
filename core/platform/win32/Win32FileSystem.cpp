// The name-level calls on Windows, through the wide calls. A file's identity
// comes from its open handle: the C run-time's st_ino is always 0 here.
#include "core/platform/Platform.h"
#include "core/platform/win32/Win32Error.h"
#include "core/platform/win32/Win32Text.h"

#include <windows.h>

namespace quarvel::core::platform {

namespace {

// Long enough for any path the wide calls take without the "\\?\" prefix.
constexpr DWORD kPathRoom = 32768;

Result<FileStatus> statusOfHandle(HANDLE handle, const std::string& path, bool followLinks)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return win32Error(::GetLastError(), path);
    FileStatus status;
    const DWORD attributes = info.dwFileAttributes;
    if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        status.type = FileType::Other;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        status.type = FileType::Directory;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        status.type = FileType::Regular;
    status.length =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    status.identity = {info.dwVolumeSerialNumber,
                       (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    // The read-only attribute is the one permission Windows keeps.
    status.permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return win32Error(::GetLastError(), path);
    status.modified = times.LastWriteTime.QuadPart;
    status.changed = times.ChangeTime.QuadPart;
    status.linkCount = info.nNumberOfLinks;
    return status;
}

} // namespace

Result<FileStatus> statusOf(const std::string& path, bool followLinks)
{
    // No access asked: attributes and identity only, even of a locked file.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS; // opens folders too
    if (!followLinks)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE handle = ::CreateFileW(widen(path).c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return win32Error(::GetLastError(), path);
    auto status = statusOfHandle(handle, path, followLinks);
    ::CloseHandle(handle);
    return status;
}

std::string storedSpelling(const std::string& directory, const std::string& name)
{
    // A wildcard would match other names; no such name can exist here.
    if (name.find_first_of("*?") != std::string::npos)
        return name;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileExW(widen(directory + "\\" + name).c_str(), FindExInfoBasic,
                                           &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return name;
    ::FindClose(find);
    return narrow(entry.cFileName);
}

// The names as the folder stores them, in their own case.
Result<std::vector<std::string>> listNames(const std::string& directory)
{
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileExW(widen(directory + "\\*").c_str(), FindExInfoBasic,
                                           &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return win32Error(::GetLastError(), directory);
    std::vector<std::string> names;
    DWORD err = ERROR_NO_MORE_FILES;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(narrow(name));
        if (!::FindNextFileW(find, &entry))
            err = ::GetLastError();
        else
            err = ERROR_SUCCESS;
    } while (err == ERROR_SUCCESS);
    ::FindClose(find);
    if (err != ERROR_NO_MORE_FILES)
        return win32Error(err, directory);
    return names;
}

Status makeDirectory(const std::string& path)
{
    if (!::CreateDirectoryW(widen(path).c_str(), nullptr))
        return win32Error(::GetLastError(), path);
    return {};
}

Status removeName(const std::string& path)
{
    if (!::DeleteFileW(widen(path).c_str()))
        return win32Error(::GetLastError(), path);
    return {};
}

// Windows keeps no permission bits a program could lose when copied.
Status setPermissions(const std::string&, std::uint32_t)
{
    return {};
}

Status renameName(const std::string& from, const std::string& to)
{
    if (!::MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return win32Error(::GetLastError(), to, FailedSide::Write);
    return {};
}

// A folder's entries cannot be flushed on their own; renames are written
// through (MOVEFILE_WRITE_THROUGH) instead.
Status syncDirectory(const std::string&)
{
    return {};
}

namespace {

// Flushing a whole volume needs an administrator, and a file is flushed by
// the handle that writes it before it counts: syncs beside the writes have
// nothing to do here.
class FlushedByEachFile final : public SyncTarget
{
public:
    Status sync() override { return {}; }
};

} // namespace

Result<std::unique_ptr<SyncTarget>> openFileSystem(const std::string&)
{
    return std::unique_ptr<SyncTarget>(std::make_unique<FlushedByEachFile>());
}

Result<std::unique_ptr<SyncTarget>> openFileForSync(const std::string&)
{
    return std::unique_ptr<SyncTarget>(std::make_unique<FlushedByEachFile>());
}

Result<DiskRoom> diskRoom(const std::string& path)
{
    const std::wstring wide = widen(path);
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr))
        return win32Error(::GetLastError(), path);
    DiskRoom room{static_cast<std::int64_t>(available.QuadPart), 1};
    std::wstring volume(MAX_PATH + 1, L'\0');
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    // The cluster is the unit a file takes; without it, bytes are counted.
    if (::GetVolumePathNameW(wide.c_str(), volume.data(), MAX_PATH + 1) &&
        ::GetDiskFreeSpaceW(volume.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                            &clusters))
        room.blockSize = std::int64_t{sectorsPerCluster} * bytesPerSector;
    if (room.blockSize <= 0)
        room.blockSize = 1;
    return room;
}

Result<std::string> currentDirectory()
{
    std::wstring path(kPathRoom, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(kPathRoom, path.data());
    if (length == 0 || length >= kPathRoom)
        return win32Error(::GetLastError(), ".");
    path.resize(length);
    return narrow(path);
}

Result<std::string> programDirectory()
{
    std::wstring path(kPathRoom, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), kPathRoom);
    if (length == 0 || length >= kPathRoom)
        return win32Error(::GetLastError(), "the program's file");
    path.resize(length);
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return Error::invalid(narrow(path), "the program's path names no folder");
    return narrow(path.substr(0, separator));
}

Result<std::string> homeDirectory()
{
    std::wstring path(kPathRoom, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", path.data(), kPathRoom);
    if (length == 0 || length >= kPathRoom)
        return Error::invalid("USERPROFILE", "the user's profile folder is not known");
    path.resize(length);
    return narrow(path);
}

} // namespace quarvel::core::platform
