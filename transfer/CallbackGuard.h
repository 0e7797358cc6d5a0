#pragma once

#include <array>
#include <cstring>
#include <exception>
#include <string>

namespace quarvel::transfer {

// Why a libcurl callback gave up, kept without allocating so that noting it
// cannot throw in turn. Written on the worker's thread while the job runs,
// read once it has ended.
class CallbackFailure
{
public:
    void note(const char* what) noexcept
    {
        std::strncpy(m_text.data(), what, m_text.size() - 1);
        m_text.back() = '\0';
        m_happened = true;
    }
    void clear() noexcept
    {
        m_text.front() = '\0';
        m_happened = false;
    }
    bool happened() const noexcept { return m_happened; }
    std::string text() const { return m_text.data(); }

private:
    std::array<char, 256> m_text{};
    bool m_happened = false;
};

// Runs a libcurl callback's body, which must not let an exception through
// libcurl's C frames: a throw is noted in failure and libcurl gets
// abortCode, which ends the transfer (a debug callback has none: libcurl
// takes only 0 there, and the job's end reads failure).
template <typename Code, typename Body>
Code guardedCallback(CallbackFailure& failure, Code abortCode, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& error) {
        failure.note(error.what());
    } catch (...) {
        failure.note("an unknown error");
    }
    return abortCode;
}

} // namespace quarvel::transfer
