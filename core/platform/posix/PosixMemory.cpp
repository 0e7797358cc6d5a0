#include "core/platform/Platform.h"

#include <sys/mman.h>

namespace quarvel::core::platform {

void* allocateZeroed(std::size_t size)
{
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // Only a wish: without large pages the memory works the same.
    (void)::madvise(memory, size, MADV_HUGEPAGE);
#endif
    return memory;
}

void populateZeroed(void* memory, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    // Before Linux 5.14 the pages are mapped at first touch, as without it.
    (void)::madvise(memory, size, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)size;
#endif
}

void releaseZeroed(void* memory, std::size_t size)
{
    ::munmap(memory, size);
}

} // namespace quarvel::core::platform
