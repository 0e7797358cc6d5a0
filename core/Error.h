#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quarvel::core {

// What went wrong, told apart where a caller reacts differently: a full disk
// may be retried, a missing file is reported by name, a cancel is not an
// error to show, a refused logon asks for other credentials, anything else
// ends the operation. Invalid marks untrusted input (a hostile or damaged
// descriptor).
enum class ErrorKind
{
    DiskFull,
    NotFound,
    Exists, // a name that had to be new is taken
    Invalid,
    Cancelled,    // the user, or a host on the user's behalf, stopped it
    LogonRefused, // a server turned the login down
    Other
};

// Which side of a copy failed, where the caller cares: a chunk that cannot be
// read is reported apart from an output that cannot be written.
enum class FailedSide
{
    Unknown,
    Read,
    Write
};

struct Error
{
    ErrorKind kind = ErrorKind::Other;
    std::string path;
    std::string reason; // the system's message, or our own words for Invalid
    FailedSide side = FailedSide::Unknown;
    // A server's last reply line, cleaned for display; empty when no server
    // was involved or it said nothing. Where it explains the failure, reason
    // already quotes it.
    std::string serverReply{};

    static Error invalid(std::string path, std::string reason);
    // A failure told in our own words alone, with no file to name.
    static Error other(std::string reason);
    static Error cancelled(std::string reason);

    // "path: reason", or the reason alone when no path is known.
    std::string describe() const;
};

// A value or the error that prevented it. Exceptions do not cross layers.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// Success, or the error of an operation that yields no value.
class [[nodiscard]] Status
{
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace quarvel::core
