#pragma once

#include "core/ContentDigest.h"
#include "core/ErasureCode.h"
#include "core/Error.h"
#include "core/FileOps.h"
#include "core/ZeroedMemory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One code run over files a window at a time, for the recovery chunks a
// slice writes and the chunks a repair rebuilds alike: the window's bytes of
// every source file are read, combined a segment at a time into every
// output (so that the outputs' segments stay in the processor's cache), and
// appended to the output files. Memory holds one window per file, bounded
// by `memory` whatever the piece length.
namespace quarvel::core {

struct CodeSource
{
    std::string path;
    std::int64_t length = 0; // up to the piece length; the rest counts as zeros
};

struct CodeOutput
{
    BinaryFile file;         // written from its first byte
    std::int64_t length = 0; // up to the piece length; the rest is not written
};

class WindowedCode
{
public:
    WindowedCode(std::vector<CodeSource> sources, std::vector<CodeOutput> outputs,
                 std::int64_t pieceLength, std::unique_ptr<CodeAccumulator> accumulator,
                 std::int64_t memory);

    bool finished() const { return m_windowStart >= m_pieceLength; }
    // Encodes and writes the next window. Calling again after a failure
    // repeats only the writes that did not happen (a Retry after a full
    // disk).
    Status step();
    // Bytes of each piece done.
    std::int64_t done() const { return m_windowStart; }
    // Closes the outputs, each checked to hold its length; gives their
    // digests in order.
    Result<std::vector<Digest128>> close();

private:
    Status encodeWindow();
    Status writeWindow();
    std::int64_t width() const;

    std::vector<CodeSource> m_sources;
    std::vector<CodeOutput> m_outputs;
    std::int64_t m_pieceLength;
    std::unique_ptr<CodeAccumulator> m_accumulator;
    std::int64_t m_window;
    std::int64_t m_windowStart = 0;
    bool m_pendingWrite = false;
    ZeroedMemory m_sourceWindows;
    ZeroedMemory m_outputWindows;
    std::vector<ContentDigest> m_digests;
};

} // namespace quarvel::core
