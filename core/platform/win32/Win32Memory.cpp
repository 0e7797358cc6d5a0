#include "core/platform/Platform.h"

#include <windows.h>

namespace quarvel::core::platform {

void* allocateZeroed(std::size_t size)
{
    return ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void releaseZeroed(void* memory, std::size_t)
{
    ::VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace quarvel::core::platform
