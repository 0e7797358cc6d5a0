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

void ProgressLine::finish()
{
    if (m_open)
        std::cerr << '\n';
    m_open = false;
}

} // namespace quarvel::cli
