#include "core/platform/Platform.h"

#include <windows.h>

namespace quarvel::core::platform {

void* allocateZeroed(std::size_t size)
{
    return ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

// Mendrel.exe only repairs: it has no held recovery chunks to prepare.
void populateZeroed(void*, std::size_t) {}

void releaseZeroed(void* memory, std::size_t)
{
    ::VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace quarvel::core::platform
