// The name-level calls on POSIX systems.
#include "core/platform/Platform.h"
#include "core/platform/posix/PosixError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace quarvel::core::platform {

Result<FileStatus> statusOf(const std::string& path, bool followLinks)
{
    struct stat info
    {
    };
    const int rc = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (rc != 0)
        return posixError(errno, path);
    FileStatus status;
    // Without followLinks a symbolic link is described itself and so comes out as Other.
    status.type = S_ISREG(info.st_mode)   ? FileType::Regular
                  : S_ISDIR(info.st_mode) ? FileType::Directory
                                          : FileType::Other;
    status.length = static_cast<std::int64_t>(info.st_size);
    // An inode number is unique only within its file system, so the device number goes with it.
    status.identity = {static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino)};
    // The mask drops the file type bits and keeps set-id, sticky and access bits: mode 0100644
    // becomes 0644.
    status.permissions = static_cast<std::uint32_t>(info.st_mode & 07777);
    constexpr std::int64_t kNanosPerSecond = 1000000000;
    // Seconds and nanoseconds fold into one number, so 5 s and 20 ns give 5000000020 and two times
    // compare as plain integers.
    status.modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanosPerSecond + info.st_mtim.tv_nsec;
    status.changed =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNanosPerSecond + info.st_ctim.tv_nsec;
    status.ownedByUser = info.st_uid == ::geteuid();
    status.linkCount = static_cast<std::int64_t>(info.st_nlink);
    return status;
}

std::string storedSpelling(const std::string& /*directory*/, const std::string& name)
{
    return name;
}

Result<std::vector<std::string>> listNames(const std::string& directory)
{
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return posixError(errno, directory);
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared on every pass because the calls in between may leave a value in it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // Kept before closedir, which may overwrite errno. A failure midway discards the names
    // gathered so far, so a caller never takes a partial list for the whole folder.
    const int err = errno;
    ::closedir(dir);
    if (err != 0)
        return posixError(err, directory);
    return names;
}

Status makeDirectory(const std::string& path)
{
    // The process's umask narrows these bits. A name that is already there, even a folder, fails
    // with Exists.
    if (::mkdir(path.c_str(), 0777) != 0)
        return posixError(errno, path);
    return {};
}

Status removeName(const std::string& path)
{
    // unlink removes a link itself, not the file it points to, and does not remove folders.
    if (::unlink(path.c_str()) != 0)
        return posixError(errno, path);
    return {};
}

Status setPermissions(const std::string& path, std::uint32_t permissions)
{
    if (::chmod(path.c_str(), static_cast<mode_t>(permissions)) != 0)
        return posixError(errno, path);
    return {};
}

Status renameName(const std::string& from, const std::string& to)
{
    // An existing file at the target is replaced in one step. Failures are reported against the
    // target, even when it is the source that is missing.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return posixError(errno, to, FailedSide::Write);
    return {};
}

Status syncDirectory(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return posixError(errno, path, FailedSide::Write);
    int rc = 0;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Saved before close can change errno; it means something only when rc is not zero.
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; their entries are as safe as
    // they will get.
    if (rc != 0 && err != EINVAL && err != EROFS)
        return posixError(err, path, FailedSide::Write);
    return {};
}

namespace {

// A file system (syncfs) or one file (fdatasync), through a descriptor of
// its own: any thread may sync it while others write.
class PosixSyncTarget final : public SyncTarget
{
public:
    // Takes over fd, which must be open, and closes it on destruction.
    PosixSyncTarget(int fd, std::string path, bool wholeFileSystem)
        : m_fd(fd), m_path(std::move(path)), m_wholeFileSystem(wholeFileSystem)
    {}
    ~PosixSyncTarget() override { ::close(m_fd); }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another file.
    PosixSyncTarget(const PosixSyncTarget&) = delete;
    PosixSyncTarget& operator=(const PosixSyncTarget&) = delete;

    // One syncfs puts every chunk on the disk at the cost of the data alone,
    // where a sync per chunk would wait on each of thousands of files.
    Status sync() override
    {
        const int rc = m_wholeFileSystem ? ::syncfs(m_fd) : ::fdatasync(m_fd);
        if (rc != 0)
            return posixError(errno, m_path, FailedSide::Write);
        return {};
    }

private:
    int m_fd;
    std::string m_path;
    bool m_wholeFileSystem;
};

// Opened for reading, which is all a sync needs. A file is never opened
// through a final link, nor waited for should a FIFO stand there; a folder
// may well be a link.
Result<std::unique_ptr<SyncTarget>> openSyncTarget(const std::string& path, bool wholeFileSystem)
{
    const int flags =
        wholeFileSystem ? O_RDONLY | O_CLOEXEC : O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return posixError(errno, path, FailedSide::Write);
    return std::unique_ptr<SyncTarget>(
        std::make_unique<PosixSyncTarget>(fd, path, wholeFileSystem));
}

} // namespace

Result<std::unique_ptr<SyncTarget>> openFileSystem(const std::string& path)
{
    return openSyncTarget(path, true);
}

Result<std::unique_ptr<SyncTarget>> openFileForSync(const std::string& path)
{
    return openSyncTarget(path, false);
}

Result<DiskRoom> diskRoom(const std::string& path)
{
    struct statvfs info
    {
    };
    if (::statvfs(path.c_str(), &info) != 0)
        return posixError(errno, path);
    // f_bavail counts in f_frsize units, with f_bsize standing in where that is zero: 1000 free
    // blocks of 4096 bytes give 4096000 bytes of room.
    const auto unit = static_cast<std::int64_t>(info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
    // f_bavail leaves out the blocks kept for the system's own user.
    return DiskRoom{static_cast<std::int64_t>(info.f_bavail) * unit, unit > 0 ? unit : 1};
}

Result<std::string> currentDirectory()
{
    std::string path(PATH_MAX, '\0');
    if (::getcwd(path.data(), path.size()) == nullptr)
        return posixError(errno, ".");
    // getcwd ends the path with a zero byte inside the larger buffer; cutting there makes the
    // string's size match its text.
    path.resize(path.find('\0'));
    return path;
}

Result<std::string> programDirectory()
{
    constexpr const char* kSelf = "/proc/self/exe";
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(kSelf, path.data(), path.size());
    if (length < 0)
        return posixError(errno, kSelf);
    // readlink writes no terminating zero, so its return value is the only mark of where the path
    // ends.
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return Error::invalid(kSelf, "the program's path names no folder");
    // The root keeps its slash: "/usr/bin/tool" gives "/usr/bin", while "/tool" has its slash at 0
    // and gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

Result<std::string> homeDirectory()
{
    // An empty HOME counts as unset and falls through to the password database.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home);
    struct passwd entry = {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    // getpwuid_r returns its error instead of setting errno; a user without an entry gives 0 and
    // leaves found null, which is why both are looked at below. The strings of entry lie in
    // buffer, so the folder is copied out before buffer goes away.
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (found == nullptr || found->pw_dir == nullptr)
        return error != 0 ? posixError(error, "the home folder")
                          : Error::invalid("", "the user has no home folder");
    return std::string(found->pw_dir);
}

} // namespace quarvel::core::platform
