/*
 * Keeps one line of standard error current by returning to its start and writing over it. Counters
 * and steps pass through showStep, mailing through showSending, and both skip a text that is
 * already shown before they reach write, which opens the line. When standard error is no terminal
 * the line never opens, so clear and finish print nothing.
 */
#include "cli/ProgressLine.h"

#include "cli/Console.h"

#include <algorithm>
#include <iostream>

namespace quarvel::cli {

ProgressLine::ProgressLine() : m_enabled(standardErrorIsTerminal()) {}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::show(std::int64_t chunk, std::int64_t chunkCount)
{
    showCounter("chunk", chunk, chunkCount);
}

void ProgressLine::showRecovery(std::int64_t recovery, std::int64_t recoveryCount)
{
    showCounter("recovery", recovery, recoveryCount);
}

void ProgressLine::showCounter(const char* what, std::int64_t number, std::int64_t count)
{
    showStep(std::string(what) + " " + std::to_string(number) + " of " + std::to_string(count));
}

void ProgressLine::showStep(std::string step)
{
    if (!m_enabled || (m_open && step == m_shownCounter))
        return;
    // Forgetting the percent makes the next showSending write its line even when its percent
    // equals the last one mailed.
    m_shownPercent = -1;
    write(step);
    m_shownCounter = std::move(step);
}

void ProgressLine::showSending(const std::string& what, std::int64_t sent, std::int64_t total)
{
    // Rounded down, so 2 of 3 bytes show as 66%; a total of 0 shows 0% instead of dividing by
    // zero.
    const int percent = total > 0 ? static_cast<int>(100 * sent / total) : 0;
    if (!m_enabled || (m_open && percent == m_shownPercent))
        return;
    m_shownPercent = percent;
    write("mailing " + what + ": " + std::to_string(percent) + "%");
}

void ProgressLine::write(const std::string& text)
{
    // A shorter text leaves the end of a longer one, which clear blanks.
    m_width = std::max(m_width, text.size());
    std::cerr << '\r' << text << std::flush;
    m_open = true;
}

void ProgressLine::clear()
{
    if (m_open)
        std::cerr << '\r' << std::string(m_width, ' ') << '\r' << std::flush;
    m_open = false;
    m_width = 0;
}

void ProgressLine::finish()
{
    if (m_open)
        std::cerr << '\n';
    m_open = false;
    m_width = 0;
}

void ProgressLine::finishWith(const std::string& closing)
{
    if (!m_enabled)
        return;
    clear();
    std::cerr << closing << '\n' << std::flush;
}

} // namespace quarvel::cli
