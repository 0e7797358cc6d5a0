/*
 * Ties one POSIX descriptor to the lifetime of one object; -1 stands for none, and only a move
 * passes it on.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace quarvel::settings {

// A file descriptor, closed when it goes.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // The descriptor held before goes to other and is closed when other goes, not here.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace quarvel::settings
