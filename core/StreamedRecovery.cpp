/*
 * Computes a set's recovery chunks window by window while its chunks are copied. The digest thread
 * folds bytes into memory through add, and writeWindow then appends the finished window to every
 * recovery file, hashes it and zeroes its memory. Two windows take turns, so one can fill while
 * the other is written, but a window must be written before bytes arrive for the one two places
 * later, which reuses its memory. The files are opened before the first write, and close hands out
 * the digests.
 */
#include "core/StreamedRecovery.h"

#include "core/ChunkSet.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace quarvel::core {

namespace {

std::size_t index(std::int64_t value)
{
    return static_cast<std::size_t>(value);
}

// The two windows of every recovery chunk fit the processor's second-level
// cache, where every chunk's bytes are added to them.
constexpr std::int64_t kWindowsInCache = 512 << 10;

// Each recovery chunk gets an equal share of half the cache budget, rounded down to whole blocks
// but at least one: 4 recovery chunks get 64 KiB each before rounding. A small slice lowers the
// width to its own length, rounded up to whole blocks.
std::int64_t windowWidth(std::int64_t recoveryCount, std::int64_t sliceSize)
{
    const auto block = static_cast<std::int64_t>(kCopyBlock);
    const std::int64_t fitting = kWindowsInCache / 2 / std::max<std::int64_t>(recoveryCount, 1);
    const std::int64_t width = std::max(fitting / block * block, block);
    return std::min(width, (std::max<std::int64_t>(sliceSize, 1) + block - 1) / block * block);
}

} // namespace

// m_windows is sized from m_window, so m_window must stay declared before it in the class.
StreamedRecovery::StreamedRecovery(std::string workDir, const RecoveryLayout& layout,
                                   std::int64_t sliceSize, const AccumulatorFactory& factory,
                                   std::uint32_t permissions)
    : m_workDir(std::move(workDir)), m_layout(layout), m_sliceSize(sliceSize),
      m_permissions(permissions), m_window(windowWidth(layout.recoveryCount(), sliceSize)),
      m_windows(index(2 * layout.recoveryCount() * m_window)),
      m_outputs(index(layout.recoveryCount())), m_digests(index(layout.recoveryCount()))
{
    assert(suits(layout));
    const auto k = static_cast<int>(layout.chunkCount);
    const auto m = static_cast<int>(layout.recoveryCount());
    m_code = factory(k, m, recoveryCoefficients(k, m));
}

std::byte* StreamedRecovery::windowOf(std::int64_t offset, std::int64_t recovery)
{
    // Even-numbered windows use the first half, odd ones the second. With 3 recovery chunks,
    // window 5 of recovery index 2 starts (1 * 3 + 2) = 5 widths in.
    const std::int64_t half = offset / m_window % 2;
    return m_windows.data() + index((half * m_layout.recoveryCount() + recovery) * m_window);
}

Status StreamedRecovery::open()
{
    // m_files grows only on success, so another call resumes at the file that failed.
    while (m_files.size() < index(m_layout.recoveryCount())) {
        const std::string path =
            joinPath(m_workDir, recoveryName(static_cast<int>(m_files.size()) + 1));
        auto file = openSetFileForWriting(path, m_permissions);
        if (!file)
            return file.error();
        m_files.push_back(std::move(file.value()));
    }
    return {};
}

// A short last chunk adds nothing beyond its end, as if padded with zeros.
void StreamedRecovery::add(std::int64_t chunk, std::int64_t offset,
                           std::span<const std::byte> bytes)
{
    assert(offset / m_window == (offset + static_cast<std::int64_t>(bytes.size()) - 1) / m_window);
    for (std::size_t r = 0; r < m_outputs.size(); ++r)
        m_outputs[r] = windowOf(offset, static_cast<std::int64_t>(r)) + index(offset % m_window);
    m_code->add(static_cast<int>(chunk - 1), bytes, m_outputs);
}

Status StreamedRecovery::writeWindow(std::int64_t start)
{
    const std::int64_t end = std::min(start + m_window, m_sliceSize);
    for (std::size_t r = 0; r < m_files.size(); ++r) {
        BinaryFile& file = m_files[r];
        // An earlier call that failed on a later file already wrote and hashed this one.
        if (file.position() >= end)
            continue;
        const std::span<const std::byte> window(windowOf(start, static_cast<std::int64_t>(r)),
                                                index(end - start));
        file.seek(std::max(file.position(), start));
        if (Status written = file.write(window.subspan(index(file.position() - start))); !written)
            return written;
        // Hashed only once the whole window is written, so a retry never counts bytes twice.
        m_digests[r].update(window);
        if (end % kEarlyWritebackBytes == 0)
            file.startWriteback();
    }
    // Reached only when every file has the window, since a retry still needs these bytes. One call
    // clears the half for all recovery chunks, which lie side by side.
    std::memset(windowOf(start, 0), 0, index(m_layout.recoveryCount() * m_window));
    return {};
}

Result<RecoveryChunks> StreamedRecovery::close()
{
    RecoveryChunks chunks{m_layout, m_sliceSize, {}};
    for (std::size_t r = 0; r < m_files.size(); ++r) {
        BinaryFile& file = m_files[r];
        auto length = file.currentLength();
        if (!length)
            return length.error();
        if (length.value() != m_sliceSize)
            return Error{ErrorKind::Other, file.path(),
                         "the file holds " + std::to_string(length.value()) + " bytes instead of " +
                             std::to_string(m_sliceSize)};
        if (m_sliceSize >= kEarlyWritebackBytes)
            file.startWriteback();
        const std::string path = file.path();
        if (Status closed = file.close(); !closed)
            return closed.error();
        if (Status moded = finishSetFile(path, m_permissions); !moded)
            return moded.error();
        chunks.digests.push_back(m_digests[r].digest());
    }
    return chunks;
}

} // namespace quarvel::core
