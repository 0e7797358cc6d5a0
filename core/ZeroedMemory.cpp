/*
 * Owns one block of zeroed memory from the platform layer and releases it on destruction. A size
 * of 0 allocates nothing and leaves the pointer null, which the other methods check for.
 */
#include "core/ZeroedMemory.h"

#include "core/platform/Platform.h"

#include <new>
#include <utility>

namespace quarvel::core {

ZeroedMemory::ZeroedMemory(std::size_t size) : m_size(size)
{
    if (size == 0)
        return;
    m_data = static_cast<std::byte*>(platform::allocateZeroed(size));
    if (m_data == nullptr)
        throw std::bad_alloc();
}

void ZeroedMemory::populate() const
{
    if (m_data != nullptr)
        platform::populateZeroed(m_data, m_size);
}

ZeroedMemory::~ZeroedMemory()
{
    if (m_data != nullptr)
        platform::releaseZeroed(m_data, m_size);
}

// The source is left null with size 0, so its destructor releases nothing.
ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept
{
    if (this != &other) {
        // The block held so far is released first, or its pointer would be lost.
        if (m_data != nullptr)
            platform::releaseZeroed(m_data, m_size);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

} // namespace quarvel::core
