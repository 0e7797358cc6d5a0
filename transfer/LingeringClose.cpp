#include "transfer/LingeringClose.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quarvel::transfer {
namespace {

// Long enough for a server to read the rest of a data connection on a
// loaded machine, short enough that a cancel still ends within a second.
constexpr std::chrono::milliseconds kLongestLinger{700};

} // namespace

int closeLingering(void* abandon, curl_socket_t socket) noexcept
{
    using Clock = std::chrono::steady_clock;
    if (abandon && static_cast<std::atomic<bool>*>(abandon)->load()) {
        const linger now{1, 0};
        static_cast<void>(::setsockopt(socket, SOL_SOCKET, SO_LINGER, &now, sizeof now));
        return ::close(socket);
    }
    // Fails harmlessly on a socket that never connected.
    if (::shutdown(socket, SHUT_WR) == 0) {
        const auto deadline = Clock::now() + kLongestLinger;
        std::array<char, 16 * 1024> discarded;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                break;
            pollfd readable{socket, POLLIN, 0};
            const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            const ssize_t got = ::recv(socket, discarded.data(), discarded.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                break; // the peer's end, or a connection already reset
        }
    }
    return ::close(socket);
}

} // namespace quarvel::transfer
