// Open files on Windows: wide CreateFileW names, reads and writes at 64-bit
// offsets through OVERLAPPED, always binary. Other programs may read, write
// and delete a file while it is open, as on POSIX.
#include "core/platform/Platform.h"
#include "core/platform/win32/Win32Error.h"
#include "core/platform/win32/Win32Text.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace quarvel::core::platform {
namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return place;
}

class Win32FileDevice final : public FileDevice
{
public:
    Win32FileDevice(HANDLE handle, std::string path, std::optional<std::int64_t> lengthAtOpen)
        : m_handle(handle), m_path(std::move(path)), m_lengthAtOpen(lengthAtOpen)
    {}
    ~Win32FileDevice() override
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    Win32FileDevice(const Win32FileDevice&) = delete;
    Win32FileDevice& operator=(const Win32FileDevice&) = delete;

    Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) override
    {
        std::size_t done = 0;
        while (done < buffer.size()) {
            OVERLAPPED place = at(offset + static_cast<std::int64_t>(done));
            const auto want = static_cast<DWORD>(std::min(buffer.size() - done, kLargestTransfer));
            DWORD got = 0;
            if (!::ReadFile(m_handle, buffer.data() + done, want, &got, &place)) {
                const DWORD err = ::GetLastError();
                if (err == ERROR_HANDLE_EOF)
                    break;
                return win32Error(err, m_path, FailedSide::Read);
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    Result<std::size_t> writeAt(std::int64_t offset, std::span<const std::byte> data) override
    {
        OVERLAPPED place = at(offset);
        const auto want = static_cast<DWORD>(std::min(data.size(), kLargestTransfer));
        DWORD put = 0;
        if (!::WriteFile(m_handle, data.data(), want, &put, &place))
            return win32Error(::GetLastError(), m_path, FailedSide::Write);
        // A write that takes nothing would loop forever; the device is full.
        if (put == 0 && !data.empty())
            return win32Error(ERROR_DISK_FULL, m_path, FailedSide::Write);
        return static_cast<std::size_t>(put);
    }

    // Windows has no copy between two open handles; the caller's buffer serves.
    Result<std::int64_t> copyFrom(FileDevice&, std::int64_t, std::int64_t, std::int64_t) override
    {
        return std::int64_t{0};
    }

    Result<std::int64_t> length() override
    {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(m_handle, &size))
            return win32Error(::GetLastError(), m_path);
        return static_cast<std::int64_t>(size.QuadPart);
    }

    Result<std::int64_t> lengthAtOpen() override
    {
        return m_lengthAtOpen ? Result<std::int64_t>(*m_lengthAtOpen) : length();
    }

    Status sync() override
    {
        if (!::FlushFileBuffers(m_handle))
            return win32Error(::GetLastError(), m_path, FailedSide::Write);
        return {};
    }

    Status close() override
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return {};
        if (!::CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)))
            return win32Error(::GetLastError(), m_path, FailedSide::Write);
        return {};
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::string m_path;
    std::optional<std::int64_t> m_lengthAtOpen; // of a file opened for reading
};

Error refuse(HANDLE handle, const std::string& path, const char* why)
{
    ::CloseHandle(handle);
    return Error{ErrorKind::Invalid, path, why, FailedSide::Read};
}

} // namespace

Result<std::unique_ptr<FileDevice>> openFile(const std::string& path, OpenMode mode)
{
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    // A final link is opened as itself and then refused, never followed.
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (mode == OpenMode::ReadItself) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    } else if (mode == OpenMode::Update) {
        access |= GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    } else if (mode == OpenMode::CreateNew) {
        access |= GENERIC_WRITE;
        disposition = CREATE_NEW;
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    const HANDLE handle = ::CreateFileW(widen(path).c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return win32Error(::GetLastError(), path);
    // Only a file on a disk is read or written: not a console, pipe or device.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return refuse(handle, path, "not a regular file");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        const DWORD err = ::GetLastError();
        ::CloseHandle(handle);
        return win32Error(err, path);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return refuse(handle, path, "a folder, not a file");
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return refuse(handle, path, "a link, which is not followed");
    // A file being written grows: only a reader keeps the length its open saw.
    std::optional<std::int64_t> length;
    if (mode == OpenMode::Read || mode == OpenMode::ReadItself)
        length = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return std::unique_ptr<FileDevice>(std::make_unique<Win32FileDevice>(handle, path, length));
}

} // namespace quarvel::core::platform
