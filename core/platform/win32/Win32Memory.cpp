#include "core/platform/Platform.h"

#include <windows.h>

namespace quarvel::core::platform {

void* allocateZeroed(std::size_t size)
{
    return ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

// The pages come at first touch, as without it: Windows has no call that
// maps them without a write, and a write could race with the memory's user.
void populateZeroed(void*, std::size_t) {}

void releaseZeroed(void* memory, std::size_t)
{
    ::VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace quarvel::core::platform
