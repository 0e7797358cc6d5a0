#include "core/platform/Platform.h"
#include "core/platform/posix/PosixError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quarvel::core::platform {

namespace {

// flock on the folder itself: no lock file to show up in the set, and the
// lock ends with the process however it ends.
class PosixFolderLock final : public FolderLock
{
public:
    explicit PosixFolderLock(int fd) : m_fd(fd) {}
    ~PosixFolderLock() override { ::close(m_fd); }
    PosixFolderLock(const PosixFolderLock&) = delete;
    PosixFolderLock& operator=(const PosixFolderLock&) = delete;

private:
    int m_fd;
};

} // namespace

Result<std::unique_ptr<FolderLock>> tryLockFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return posixError(errno, path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return std::unique_ptr<FolderLock>();
    }
    return std::unique_ptr<FolderLock>(std::make_unique<PosixFolderLock>(fd));
}

} // namespace quarvel::core::platform
