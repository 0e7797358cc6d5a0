#pragma once

#include "core/ContentDigest.h"
#include "core/ErasureCode.h"
#include "core/Error.h"
#include "core/FileOps.h"
#include "core/ZeroedMemory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

// One code run over files a window at a time, for the recovery chunks a
// slice writes and the chunks a repair rebuilds alike: the window's bytes of
// every source file are read, combined a segment at a time into every
// output (so that the outputs' segments stay in the processor's cache), and
// appended to the output files. The next window's sources are read on a
// second thread while this one is encoded and written, unless the code
// runs beside other work. Memory holds two windows per source file (one
// without the read ahead) and one per output, bounded by `memory` whatever
// the piece length.
namespace quarvel::core {

struct CodeSource
{
    std::string path;
    std::int64_t length = 0; // up to the piece length; the rest counts as zeros
    // Where the piece is read instead of a file of its own: a part of an
    // open file, from offset on. The file is read beside its other readers,
    // and what the code read is hashed (sourceDigest).
    const BinaryFile* within = nullptr;
    std::int64_t offset = 0;
};

struct CodeOutput
{
    BinaryFile file;         // written from its first byte
    std::int64_t length = 0; // up to the piece length; the rest is not written
};

class WindowedCode
{
public:
    enum class ReadAhead
    {
        OnSecondThread,
        // For a code that runs beside other work, which keeps the other
        // processor busy: each window is read right before its encoding,
        // while it stays in this processor's cache.
        None
    };
    WindowedCode(std::vector<CodeSource> sources, std::vector<CodeOutput> outputs,
                 std::int64_t pieceLength, std::unique_ptr<CodeAccumulator> accumulator,
                 std::int64_t memory, ReadAhead readAhead = ReadAhead::OnSecondThread);
    // Waits for a read ahead that is under way.
    ~WindowedCode();
    WindowedCode(const WindowedCode&) = delete;
    WindowedCode& operator=(const WindowedCode&) = delete;

    bool finished() const { return m_windowStart >= m_pieceLength; }
    // Encodes and writes the next window. Calling again after a failure
    // repeats only the writes that did not happen (a Retry after a full
    // disk).
    Status step();
    // Bytes of each piece done.
    std::int64_t done() const { return m_windowStart; }
    // Closes the outputs, each checked to hold its length; gives their
    // digests in order. Called again after a failure, it goes on with the
    // outputs not closed yet.
    Result<std::vector<Digest128>> close();
    // The digest of a source read `within` another file, once finished: the
    // bytes the code was made of, for a caller to compare with its own.
    Digest128 sourceDigest(std::size_t source) const { return m_sourceDigests[source].digest(); }

private:
    Status encodeWindow();
    Status writeWindow();
    std::int64_t width() const;
    std::span<std::byte> sourceWindow(int half, std::size_t source);
    // Reads the sources' bytes of the window at start into half.
    Status readSources(std::int64_t start, int half);
    // The current window's sources: read ahead, or read now.
    Status takeSources();
    void startReadAhead();

    std::vector<CodeSource> m_sources;
    std::vector<CodeOutput> m_outputs;
    std::int64_t m_pieceLength;
    std::unique_ptr<CodeAccumulator> m_accumulator;
    std::int64_t m_window;
    std::int64_t m_windowStart = 0;
    bool m_pendingWrite = false;
    ZeroedMemory m_sourceWindows; // one or two halves, each a window per source
    std::array<std::vector<std::int64_t>, 2> m_sourceLengths; // read of each source
    int m_half = 0;                                           // of the current window
    ZeroedMemory m_outputWindows;
    std::vector<ContentDigest> m_digests;
    std::vector<ContentDigest> m_sourceDigests; // of sources read within a file
    std::size_t m_closed = 0;                   // outputs closed so far

    ReadAhead m_readAheadMode;
    std::thread m_readAhead;
    std::int64_t m_readAheadStart = -1; // the window it reads, -1 for none
    Status m_readAheadResult;
};

} // namespace quarvel::core
