// Open files on POSIX systems: pread/pwrite at explicit offsets, and
// copy_file_range for copies inside the kernel.
#include "core/platform/Platform.h"
#include "core/platform/posix/PosixError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarvel::core::platform {
namespace {

// Large enough to pay for the system call, small enough to stay responsive.
constexpr std::int64_t kKernelCopyBlock = std::int64_t{64} << 20;

// copy_file_range cannot serve this pair of files; a plain copy can.
bool kernelCopyUnsupported(int err)
{
    // EAGAIN: a source opened without waiting on a file system that honours
    // it; the plain copy reads it after clearing the flag.
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP ||
           err == EBADF || err == EPERM || err == ETXTBSY || err == EAGAIN;
}

class PosixFileDevice final : public FileDevice
{
public:
    PosixFileDevice(int fd, std::string path, std::optional<std::int64_t> lengthAtOpen)
        : m_fd(fd), m_path(std::move(path)), m_lengthAtOpen(lengthAtOpen)
    {}
    ~PosixFileDevice() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PosixFileDevice(const PosixFileDevice&) = delete;
    PosixFileDevice& operator=(const PosixFileDevice&) = delete;

    Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) override
    {
        std::size_t done = 0;
        bool waitCleared = false;
        while (done < buffer.size()) {
            const ssize_t got = ::pread(m_fd, buffer.data() + done, buffer.size() - done,
                                        static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            // Opened without waiting (a FIFO must not hold the run); a regular
            // file reads at once on local disks, and where a file system
            // honours the flag it is cleared at the first EAGAIN, after which
            // no read of the file meets one.
            if (got < 0 && errno == EAGAIN && !waitCleared) {
                waitCleared = true;
                ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
                continue;
            }
            if (got < 0)
                return posixError(errno, m_path, FailedSide::Read);
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    Result<std::size_t> writeAt(std::int64_t offset, std::span<const std::byte> data) override
    {
        for (;;) {
            const ssize_t put =
                ::pwrite(m_fd, data.data(), data.size(), static_cast<off_t>(offset));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return posixError(errno, m_path, FailedSide::Write);
            // A write that takes nothing would loop forever; the device is full.
            if (put == 0 && !data.empty())
                return posixError(ENOSPC, m_path, FailedSide::Write);
            return static_cast<std::size_t>(put);
        }
    }

    Result<std::int64_t> copyFrom(FileDevice& source, std::int64_t sourceOffset,
                                  std::int64_t offset, std::int64_t count) override
    {
        auto* from = dynamic_cast<PosixFileDevice*>(&source);
        if (from == nullptr)
            return std::int64_t{0};
        for (;;) {
            loff_t in = sourceOffset;
            loff_t out = offset;
            const ssize_t moved =
                ::copy_file_range(from->m_fd, &in, m_fd, &out,
                                  static_cast<std::size_t>(std::min(count, kKernelCopyBlock)), 0);
            if (moved < 0 && errno == EINTR)
                continue;
            if (moved < 0 && kernelCopyUnsupported(errno))
                return std::int64_t{0};
            if (moved < 0) {
                const int err = errno;
                // The kernel does not say which side failed; only writes fill a disk.
                const bool writeSide = err == ENOSPC || err == EDQUOT || err == EFBIG;
                return posixError(err, writeSide ? m_path : from->m_path,
                                  writeSide ? FailedSide::Write : FailedSide::Unknown);
            }
            return static_cast<std::int64_t>(moved);
        }
    }

    Result<std::int64_t> length() override
    {
        struct stat info
        {
        };
        if (::fstat(m_fd, &info) != 0)
            return posixError(errno, m_path);
        return static_cast<std::int64_t>(info.st_size);
    }

    Result<std::int64_t> lengthAtOpen() override
    {
        return m_lengthAtOpen ? Result<std::int64_t>(*m_lengthAtOpen) : length();
    }

    Status sync() override
    {
        while (::fsync(m_fd) != 0) {
            if (errno != EINTR)
                return posixError(errno, m_path, FailedSide::Write);
        }
        return {};
    }

    void startWriteback() override
    {
        // Only a hint: a failure shows in the sync that follows.
        (void)::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    Status close() override
    {
        if (m_fd < 0)
            return {};
        const int rc = ::close(std::exchange(m_fd, -1));
        // Linux releases the descriptor even when close is interrupted.
        if (rc != 0 && errno != EINTR)
            return posixError(errno, m_path, FailedSide::Write);
        return {};
    }

private:
    int m_fd = -1;
    std::string m_path;
    std::optional<std::int64_t> m_lengthAtOpen;
};

int openRetrying(const std::string& path, int flags)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

Result<std::unique_ptr<FileDevice>> openFile(const std::string& path, OpenMode mode)
{
    int flags = O_RDONLY | O_NONBLOCK;
    if (mode == OpenMode::ReadItself)
        flags |= O_NOFOLLOW;
    else if (mode == OpenMode::Update)
        flags = O_RDWR | O_CREAT | O_NOFOLLOW;
    else if (mode == OpenMode::CreateNew)
        flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    const int fd = openRetrying(path, flags);
    if (fd < 0 && errno == ELOOP && mode == OpenMode::ReadItself)
        return Error{ErrorKind::Invalid, path, "a link, which is not followed", FailedSide::Read};
    if (fd < 0)
        return posixError(errno, path);
    // A file being written grows: only a reader keeps the length its open saw.
    if (mode != OpenMode::Read && mode != OpenMode::ReadItself)
        return std::unique_ptr<FileDevice>(
            std::make_unique<PosixFileDevice>(fd, path, std::nullopt));
    // Opened without waiting so that a FIFO cannot hold the run; only a
    // regular file is read.
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return posixError(err, path);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            return posixError(EISDIR, path, FailedSide::Read);
        return Error{ErrorKind::Invalid, path, "not a regular file", FailedSide::Read};
    }
    return std::unique_ptr<FileDevice>(
        std::make_unique<PosixFileDevice>(fd, path, static_cast<std::int64_t>(info.st_size)));
}

} // namespace quarvel::core::platform
