#pragma once

#include "core/DigestThread.h"
#include "core/ErasureCode.h"
#include "core/FileOps.h"
#include "core/RecoveryLayout.h"
#include "core/RecoveryWriter.h"
#include "core/ZeroedMemory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The recovery chunks of a set of one code, for a copy that moves a window
// of every chunk in turn: the digest thread adds each window's bytes into
// the same window of every recovery chunk, which the copy then appends to
// the recovery files. Nothing is held whole and nothing is read back; two
// windows of the recovery chunks are in memory, small enough to stay in
// the processor's cache while every chunk's bytes are added.
namespace quarvel::core {

class StreamedRecovery final : public ChunkBytesSink
{
public:
    // Whether a set's recovery chunks can be made this way: a single group.
    static bool suits(const RecoveryLayout& layout) { return layout.groups() == 1; }

    // Writes recovery1 .. recoveryM into workDir; they get `permissions`
    // once written (and owner write while they are).
    StreamedRecovery(std::string workDir, const RecoveryLayout& layout, std::int64_t sliceSize,
                     const AccumulatorFactory& factory, std::uint32_t permissions);

    // The width of a window of each chunk, a multiple of kCopyBlock.
    std::int64_t window() const { return m_window; }
    // Opens the recovery files not open yet (a Retry after a full disk).
    Status open();
    // On the digest thread: chunk's bytes from offset on, within one window.
    void add(std::int64_t chunk, std::int64_t offset, std::span<const std::byte> bytes) override;
    // Appends the window that starts at start, which the digest thread has
    // finished, to every recovery file, and clears it for the window after
    // next. Called again after a failure, it writes only what did not get
    // written.
    Status writeWindow(std::int64_t start);
    // Closes the recovery files, each checked to hold the slice size.
    Result<RecoveryChunks> close();

private:
    std::byte* windowOf(std::int64_t offset, std::int64_t recovery);

    std::string m_workDir;
    RecoveryLayout m_layout;
    std::int64_t m_sliceSize;
    std::uint32_t m_permissions;
    std::int64_t m_window;
    std::unique_ptr<CodeAccumulator> m_code;
    ZeroedMemory m_windows;            // two windows of every recovery chunk
    std::vector<std::byte*> m_outputs; // the digest thread's scratch
    std::vector<BinaryFile> m_files;   // recovery j at j - 1, as opened
    std::vector<ContentDigest> m_digests;
};

} // namespace quarvel::core
