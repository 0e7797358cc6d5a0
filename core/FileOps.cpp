#include "FileOps.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::core {

namespace {

// Large enough to keep the fallback copy fast, small enough that memory never
// grows with the chunk size.
constexpr std::int64_t kCopyBlock = 1 << 20;

int openRetrying(const std::string& path, int flags)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads until buffer is full or the file ends; returns bytes read or -1.
ssize_t preadFully(int fd, std::span<std::byte> buffer, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(fd, buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// copy_file_range cannot serve this pair of files; a plain copy can.
bool kernelCopyUnsupported(int err)
{
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP ||
           err == EBADF || err == EPERM || err == ETXTBSY;
}

Error endedEarly(const std::string& path)
{
    return Error{ErrorKind::Other, path, "the file ended before all of its bytes were read"};
}

} // namespace

Result<BinaryFile> BinaryFile::openForReading(const std::string& path)
{
    const int fd = openRetrying(path, O_RDONLY);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return Error::fromErrno(EISDIR, path);
    }
    return BinaryFile(fd, path);
}

Result<BinaryFile> BinaryFile::openForUpdate(const std::string& path)
{
    const int fd = openRetrying(path, O_RDWR | O_CREAT);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    return BinaryFile(fd, path);
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)),
      m_position(other.m_position)
{}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_position = other.m_position;
    }
    return *this;
}

BinaryFile::~BinaryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<std::size_t> BinaryFile::read(std::span<std::byte> buffer)
{
    const ssize_t got = preadFully(m_fd, buffer, m_position);
    if (got < 0)
        return Error::fromErrno(errno, m_path);
    m_position += got;
    return static_cast<std::size_t>(got);
}

Status BinaryFile::write(std::span<const std::byte> data)
{
    while (!data.empty()) {
        const ssize_t put =
            ::pwrite(m_fd, data.data(), data.size(), static_cast<off_t>(m_position));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return Error::fromErrno(errno, m_path);
        // A write that takes nothing would loop forever; the device is full.
        if (put == 0)
            return Error::fromErrno(ENOSPC, m_path);
        m_position += put;
        data = data.subspan(static_cast<std::size_t>(put));
    }
    return {};
}

Status BinaryFile::copyFrom(BinaryFile& source, std::int64_t& count)
{
    while (count > 0) {
        loff_t from = source.m_position;
        loff_t to = m_position;
        const ssize_t moved =
            ::copy_file_range(source.m_fd, &from, m_fd, &to,
                              static_cast<std::size_t>(std::min(count, kCopyBlock * 64)), 0);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0 && kernelCopyUnsupported(errno))
            return copyThroughBuffer(source, count);
        if (moved < 0) {
            const int err = errno;
            // The kernel does not say which side failed; only writes fill a disk.
            const bool writeSide = err == ENOSPC || err == EDQUOT || err == EFBIG;
            return Error::fromErrno(err, writeSide ? m_path : source.m_path);
        }
        // Some file systems report 0 instead of refusing; the plain copy tells
        // a real end of file from that.
        if (moved == 0)
            return copyThroughBuffer(source, count);
        source.m_position += moved;
        m_position += moved;
        count -= moved;
    }
    return {};
}

Status BinaryFile::copyThroughBuffer(BinaryFile& source, std::int64_t& count)
{
    std::vector<std::byte> buffer(static_cast<std::size_t>(std::min(count, kCopyBlock)));
    while (count > 0) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
        const ssize_t got =
            preadFully(source.m_fd, std::span(buffer).first(want), source.m_position);
        if (got < 0)
            return Error::fromErrno(errno, source.m_path);
        if (got == 0)
            return endedEarly(source.m_path);
        const std::int64_t before = m_position;
        const Status written = write(std::span(buffer).first(static_cast<std::size_t>(got)));
        // Only what reached this file counts, so that a retry reads the rest again.
        source.m_position += m_position - before;
        count -= m_position - before;
        if (!written)
            return written;
    }
    return {};
}

Result<std::int64_t> BinaryFile::currentLength() const
{
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0)
        return Error::fromErrno(errno, m_path);
    return static_cast<std::int64_t>(info.st_size);
}

Status BinaryFile::close()
{
    if (m_fd < 0)
        return {};
    const int rc = ::close(std::exchange(m_fd, -1));
    // Linux releases the descriptor even when close is interrupted.
    if (rc != 0 && errno != EINTR)
        return Error::fromErrno(errno, m_path);
    return {};
}

namespace {

std::int64_t recordOffset(int record)
{
    return static_cast<std::int64_t>(record - 1) * RecordFile::kRecordLength;
}

Status checkRecordNumber(int record, const std::string& path)
{
    if (record < 1)
        return Error::invalid(path, "record " + std::to_string(record) + " does not exist");
    return {};
}

} // namespace

Result<RecordFile> RecordFile::openForReading(const std::string& path)
{
    auto file = BinaryFile::openForReading(path);
    if (!file)
        return file.error();
    return RecordFile(std::move(file.value()));
}

Result<RecordFile> RecordFile::openForUpdate(const std::string& path)
{
    auto file = BinaryFile::openForUpdate(path);
    if (!file)
        return file.error();
    return RecordFile(std::move(file.value()));
}

Status RecordFile::writeString(int record, std::string_view bytes)
{
    if (bytes.size() > kMaxStringLength)
        return Error::invalid(m_file.path(), "a text of " + std::to_string(bytes.size()) +
                                                 " bytes does not fit a record of " +
                                                 std::to_string(kRecordLength) + " bytes");
    std::array<std::byte, kRecordLength> value{};
    value[0] = static_cast<std::byte>(bytes.size() & 0xFF);
    value[1] = static_cast<std::byte>(bytes.size() >> 8);
    std::transform(bytes.begin(), bytes.end(), value.begin() + 2,
                   [](char c) { return static_cast<std::byte>(c); });
    return writeRecord(record, std::span(value).first(bytes.size() + 2));
}

Status RecordFile::writeInt32(int record, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<std::byte, 4> bytes{
        static_cast<std::byte>(bits & 0xFF), static_cast<std::byte>((bits >> 8) & 0xFF),
        static_cast<std::byte>((bits >> 16) & 0xFF), static_cast<std::byte>(bits >> 24)};
    return writeRecord(record, bytes);
}

Result<std::string> RecordFile::readString(int record)
{
    std::array<std::byte, 2> prefix{};
    if (Status status = readExactly(record, prefix); !status)
        return status.error();
    const std::size_t length =
        std::to_integer<std::size_t>(prefix[0]) | (std::to_integer<std::size_t>(prefix[1]) << 8);
    if (length > kMaxStringLength)
        return Error::invalid(m_file.path(), "record " + std::to_string(record) +
                                                 " claims a text of " + std::to_string(length) +
                                                 " bytes, more than a record holds");
    std::string text(length, '\0');
    auto bytes = std::as_writable_bytes(std::span(text));
    auto got = m_file.read(bytes);
    if (!got)
        return got.error();
    if (got.value() != length)
        return Error::invalid(m_file.path(),
                              "the file ends inside record " + std::to_string(record));
    return text;
}

Result<std::int32_t> RecordFile::readInt32(int record)
{
    std::array<std::byte, 4> bytes{};
    if (Status status = readExactly(record, bytes); !status)
        return status.error();
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | std::to_integer<std::uint32_t>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(bits);
}

Status RecordFile::close()
{
    return m_file.close();
}

Status RecordFile::writeRecord(int record, std::span<const std::byte> value)
{
    if (Status status = checkRecordNumber(record, m_file.path()); !status)
        return status;
    std::array<std::byte, kRecordLength> full{};
    std::copy(value.begin(), value.end(), full.begin());
    m_file.seek(recordOffset(record));
    return m_file.write(full);
}

Status RecordFile::readExactly(int record, std::span<std::byte> value)
{
    if (Status status = checkRecordNumber(record, m_file.path()); !status)
        return status;
    m_file.seek(recordOffset(record));
    auto got = m_file.read(value);
    if (!got)
        return got.error();
    if (got.value() != value.size())
        return Error::invalid(m_file.path(), "the file ends before record " +
                                                 std::to_string(record) + " is complete");
    return {};
}

} // namespace quarvel::core
