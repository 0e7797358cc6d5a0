/*
 * Runs an erasure code over sources and outputs in windows, so that memory use follows the window
 * and not the piece length. A call of step takes the current window's source bytes, encodes them
 * into the output buffers, hashes those and writes them, then moves on to the next window. With
 * read ahead, the source memory has two halves: a second thread fills one while the other is
 * encoded, and they swap after the write. Call step until finished, then close, which checks
 * lengths and hands out the digests.
 */
#include "core/WindowedCode.h"

#include "core/WorkerThread.h"

#include <algorithm>

namespace quarvel::core {

namespace {

std::size_t index(std::int64_t value)
{
    return static_cast<std::size_t>(value);
}

// A multiple of the segment, as wide as memory allows for every file.
std::int64_t windowWidth(std::size_t files, std::int64_t pieceLength, std::int64_t memory)
{
    // Dividing by the segment and multiplying again rounds down: room for 3.5 segments per file
    // gives 3. The clamp gives at least one segment even when memory has room for less, and its
    // upper bound is raised to a segment because std::clamp needs bounds in order.
    const std::int64_t fitting = memory /
                                 std::max<std::int64_t>(static_cast<std::int64_t>(files), 1) /
                                 kCodeSegment * kCodeSegment;
    return std::clamp<std::int64_t>(fitting, kCodeSegment, std::max(pieceLength, kCodeSegment));
}

// Two windows of each source while the next is read ahead, else one.
std::size_t sourceHalves(WindowedCode::ReadAhead readAhead)
{
    return readAhead == WindowedCode::ReadAhead::None ? 1 : 2;
}

Result<std::size_t> readSource(const CodeSource& source, std::int64_t start,
                               std::span<std::byte> buffer)
{
    if (source.within != nullptr)
        return source.within->readAt(source.offset + start, buffer);
    // The file is opened anew for each window, so a source with a path of its own holds no handle
    // between windows.
    auto file = BinaryFile::openItself(source.path);
    if (!file)
        return file.error();
    file.value().seek(start);
    return file.value().read(buffer);
}

} // namespace

// Members are initialised in the order of their declaration: the sources and outputs come before
// m_window, which counts them, and m_window before the buffers sized by it. Keep that order when
// moving fields.
WindowedCode::WindowedCode(std::vector<CodeSource> sources, std::vector<CodeOutput> outputs,
                           std::int64_t pieceLength, std::unique_ptr<CodeAccumulator> accumulator,
                           std::int64_t memory, ReadAhead readAhead)
    : m_sources(std::move(sources)), m_outputs(std::move(outputs)), m_pieceLength(pieceLength),
      m_accumulator(std::move(accumulator)),
      m_window(windowWidth(sourceHalves(readAhead) * m_sources.size() + m_outputs.size(),
                           pieceLength, memory)),
      m_sourceWindows(sourceHalves(readAhead) * m_sources.size() * index(m_window)),
      m_sourceLengths{std::vector<std::int64_t>(m_sources.size()),
                      std::vector<std::int64_t>(m_sources.size())},
      m_outputWindows(m_outputs.size() * index(m_window)), m_digests(m_outputs.size()),
      m_sourceDigests(m_sources.size()), m_readAheadMode(readAhead)
{}

// The thread fills buffers of this object, and destroying a std::thread that is still joinable
// would end the program.
WindowedCode::~WindowedCode()
{
    if (m_readAhead.joinable())
        m_readAhead.join();
}

// The last window may be narrower: a piece of 10 with windows of 4 is done as 4, 4 and 2.
std::int64_t WindowedCode::width() const
{
    return std::min(m_window, m_pieceLength - m_windowStart);
}

// Windows lie source after source within a half: with 3 sources, source 2 of half 1 is window 5.
std::span<std::byte> WindowedCode::sourceWindow(int half, std::size_t source)
{
    const std::size_t window = (index(half) * m_sources.size() + source) * index(m_window);
    return m_sourceWindows.bytes().subspan(window, index(m_window));
}

Status WindowedCode::readSources(std::int64_t start, int half)
{
    const std::int64_t width = std::min(m_window, m_pieceLength - start);
    for (std::size_t s = 0; s < m_sources.size(); ++s) {
        // A source of length 5 with windows of 4 gives 4 bytes, then 1, then 0. The recorded
        // length matters, as the buffer past it may still hold an earlier window's bytes.
        const std::int64_t wanted = std::clamp<std::int64_t>(m_sources[s].length - start, 0, width);
        m_sourceLengths[index(half)][s] = 0;
        if (wanted == 0)
            continue;
        auto buffer = sourceWindow(half, s).first(index(wanted));
        auto read = readSource(m_sources[s], start, buffer);
        if (!read)
            return read.error();
        if (read.value() != buffer.size())
            return Error{ErrorKind::Other, m_sources[s].path,
                         "the file lost bytes while it was being read"};
        m_sourceLengths[index(half)][s] = wanted;
    }
    return {};
}

// The join comes first, since the thread writes m_readAheadResult and the lengths without a lock.
// Clearing m_readAheadStart lets a result be used once: after a failed read ahead, the next step
// reads the same window again on the calling thread.
Status WindowedCode::takeSources()
{
    if (m_readAhead.joinable())
        m_readAhead.join();
    const bool readAhead = m_readAheadStart == m_windowStart;
    m_readAheadStart = -1;
    return readAhead ? m_readAheadResult : readSources(m_windowStart, m_half);
}

// Call it only after takeSources has joined the previous thread, as assigning over a joinable
// std::thread ends the program. The start and the half are captured by value, because writeWindow
// changes m_windowStart and m_half while the thread may still be reading.
void WindowedCode::startReadAhead()
{
    const std::int64_t next = m_windowStart + width();
    if (next >= m_pieceLength || m_readAheadMode == ReadAhead::None)
        return;
    const Status started =
        startWorker(m_readAhead, Worker::ReadAhead, [this, next, half = 1 - m_half] {
            m_readAheadResult =
                runCaught(Worker::ReadAhead, [&] { return readSources(next, half); });
        });
    // Without a second thread the window is read when its turn comes.
    m_readAheadStart = started ? next : -1;
}

// A failed read returns before any digest is updated, so calling again hashes no bytes twice.
Status WindowedCode::encodeWindow()
{
    if (Status taken = takeSources(); !taken)
        return taken;
    startReadAhead();
    const std::int64_t width = this->width();
    const std::vector<std::int64_t>& lengths = m_sourceLengths[index(m_half)];
    for (std::size_t s = 0; s < m_sources.size(); ++s) {
        if (m_sources[s].within != nullptr)
            m_sourceDigests[s].update(sourceWindow(m_half, s).first(index(lengths[s])));
    }
    // Clears the previous window's output, since the sources are added one after another into the
    // same segments.
    std::ranges::fill(m_outputWindows.bytes(), std::byte{0});
    std::vector<std::byte*> outputs(m_outputs.size());
    for (std::int64_t offset = 0; offset < width; offset += kCodeSegment) {
        for (std::size_t o = 0; o < outputs.size(); ++o)
            outputs[o] = m_outputWindows.data() + o * index(m_window) + index(offset);
        for (std::size_t s = 0; s < m_sources.size(); ++s) {
            const std::int64_t length =
                std::clamp<std::int64_t>(lengths[s] - offset, 0, kCodeSegment);
            if (length > 0)
                m_accumulator->add(static_cast<int>(s),
                                   sourceWindow(m_half, s).subspan(index(offset), index(length)),
                                   outputs);
        }
    }
    // An output of length 5 with windows of 4 keeps 4 bytes, then 1. Hashing here, apart from the
    // write, keeps a repeated write from changing the digest.
    for (std::size_t o = 0; o < m_outputs.size(); ++o) {
        const std::int64_t kept =
            std::clamp<std::int64_t>(m_outputs[o].length - m_windowStart, 0, width);
        m_digests[o].update(m_outputWindows.bytes().subspan(o * index(m_window), index(kept)));
    }
    m_pendingWrite = true;
    return {};
}

// Each output continues from where its last write stopped.
Status WindowedCode::writeWindow()
{
    const std::int64_t width = this->width();
    for (std::size_t o = 0; o < m_outputs.size(); ++o) {
        BinaryFile& file = m_outputs[o].file;
        const std::int64_t end = std::min(m_outputs[o].length, m_windowStart + width);
        // For a window from 100 to 200 and a file at position 140, only 140 to 200 is written; an
        // output already at its end is skipped.
        const std::int64_t from = std::max(file.position(), m_windowStart);
        if (from >= end)
            continue;
        const auto rest = m_outputWindows.bytes().subspan(
            o * index(m_window) + index(from - m_windowStart), index(end - from));
        file.seek(from);
        if (Status written = file.write(rest); !written)
            return written;
        // Large outputs go to the disk while the next windows are read and
        // encoded, not all at the end; in pieces of kEarlyWritebackBytes,
        // however small the windows.
        if (m_outputs[o].length >= kEarlyWritebackBytes &&
            from / kEarlyWritebackBytes != end / kEarlyWritebackBytes)
            file.startWriteback();
    }
    // Reached once all outputs have the window; an earlier failure leaves the state as it was, so
    // step comes back to this write. Swapping halves makes the one read ahead current; without
    // read ahead there is just half 0.
    m_pendingWrite = false;
    m_windowStart += width;
    if (m_readAheadMode == ReadAhead::OnSecondThread)
        m_half = 1 - m_half;
    return {};
}

Status WindowedCode::step()
{
    if (!m_pendingWrite && !finished()) {
        if (Status encoded = encodeWindow(); !encoded)
            return encoded;
    }
    return m_pendingWrite ? writeWindow() : Status{};
}

Result<std::vector<Digest128>> WindowedCode::close()
{
    for (; m_closed < m_outputs.size(); ++m_closed) {
        const std::size_t o = m_closed;
        BinaryFile& file = m_outputs[o].file;
        auto length = file.currentLength();
        if (!length)
            return length.error();
        if (length.value() != m_outputs[o].length)
            return Error{ErrorKind::Other, file.path(),
                         "the file holds " + std::to_string(length.value()) + " bytes instead of " +
                             std::to_string(m_outputs[o].length)};
        // Starts the writeback of what followed the last kEarlyWritebackBytes boundary.
        if (m_outputs[o].length >= kEarlyWritebackBytes)
            file.startWriteback();
        if (Status closed = file.close(); !closed)
            return closed.error();
    }
    std::vector<Digest128> digests;
    for (const ContentDigest& digest : m_digests)
        digests.push_back(digest.digest());
    return digests;
}

} // namespace quarvel::core
