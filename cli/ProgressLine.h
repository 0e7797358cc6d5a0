#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::cli {

// "chunk 3 of 12" rewritten in place on standard error, and only when that
// is a terminal: a log file or a pipe gets no progress noise.
class ProgressLine
{
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(std::int64_t chunk, std::int64_t chunkCount);
    // "recovery 2 of 12" while the recovery chunks are made.
    void showRecovery(std::int64_t recovery, std::int64_t recoveryCount);
    // A step of its own words, such as "Rebuilding 2 chunks: 45%".
    void showStep(std::string step);
    // "mailing Movie.avi - Chunk 3 of 12: 45%" while a message is sent;
    // what is the message's subject.
    void showSending(const std::string& what, std::int64_t sent, std::int64_t total);
    // Blanks the line, for a message that takes its place.
    void clear();
    // Ends the line, so that the next message starts on a line of its own.
    void finish();
    // Puts closing in the line's place, as the last word of a run.
    void finishWith(const std::string& closing);

private:
    void write(const std::string& text);
    void showCounter(const char* what, std::int64_t number, std::int64_t count);

    bool m_enabled = false;
    bool m_open = false;
    std::string m_shownCounter;
    int m_shownPercent = -1;
    std::size_t m_width = 0; // of the longest text on the open line
};

} // namespace quarvel::cli
