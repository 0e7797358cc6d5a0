#pragma once

#include <cstddef>
#include <span>

// Large working memory that starts as zeros without being written: pages
// come from the system as they are first touched (on the thread that
// touches them), and on Linux in 2 MiB pages where the system allows, so
// that 64 MiB costs tens of page faults, not sixteen thousand. For the
// recovery code's buffers, whose zeroing cost more than their encoding.
namespace quarvel::core {

class ZeroedMemory
{
public:
    // Throws std::bad_alloc when the system refuses, as a vector would.
    explicit ZeroedMemory(std::size_t size);
    ~ZeroedMemory();
    ZeroedMemory(ZeroedMemory&& other) noexcept;
    ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    std::span<std::byte> bytes() const { return {m_data, m_size}; }
    std::byte* data() const { return m_data; }
    // Maps every page now, on the calling thread, without changing a byte
    // (where the system can): a second thread may prepare memory that
    // another already writes.
    void populate() const;

private:
    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace quarvel::core
