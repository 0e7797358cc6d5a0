/*
 * Turns a Win32 error code into an Error: kindOf picks the kind callers can branch on and
 * systemMessage supplies the readable reason. Both work from the code passed in, not from
 * GetLastError.
 */
#include "core/platform/win32/Win32Error.h"

#include "core/platform/win32/Win32Text.h"

#include <windows.h>

namespace quarvel::core::platform {

namespace {

ErrorKind kindOf(DWORD code)
{
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ErrorKind::DiskFull;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ErrorKind::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return ErrorKind::Exists;
    default:
        return ErrorKind::Other;
    }
}

std::string systemMessage(DWORD code)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
    // pointer argument, hence the cast. IGNORE_INSERTS leaves placeholders such as %1 alone, as
    // there are no arguments to fill them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return "system error " + std::to_string(code);
    std::wstring text(buffer, length);
    ::LocalFree(buffer);
    // The system's messages end with a full stop and a line break.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                             text.back() == L' '))
        text.pop_back();
    return narrow(text);
}

} // namespace

Error win32Error(unsigned long code, std::string path, FailedSide side)
{
    return Error{kindOf(code), std::move(path), systemMessage(code), side};
}

} // namespace quarvel::core::platform
