#include "ProgressLine.h"

#include "Console.h"

#include <iostream>

namespace quarvel::cli {

ProgressLine::ProgressLine() : m_enabled(standardErrorIsTerminal()) {}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::show(std::int64_t chunk, std::int64_t chunkCount)
{
    if (!m_enabled || (m_open && chunk == m_shownChunk))
        return;
    m_shownChunk = chunk;
    std::cerr << "\rchunk " << chunk << " of " << chunkCount << std::flush;
    m_open = true;
}

void ProgressLine::showSending(const std::string& what, std::int64_t sent, std::int64_t total)
{
    const int percent = total > 0 ? static_cast<int>(100 * sent / total) : 0;
    if (!m_enabled || (m_open && percent == m_shownPercent))
        return;
    // Written over the chunk counter, which is always shorter.
    m_shownPercent = percent;
    std::cerr << "\rmailing " << what << ": " << percent << '%' << std::flush;
    m_open = true;
}

void ProgressLine::finish()
{
    if (m_open)
        std::cerr << '\n';
    m_open = false;
    m_shownPercent = -1;
}

} // namespace quarvel::cli
