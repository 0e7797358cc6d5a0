#pragma once

#include "core/ContentDigest.h"
#include "core/ErasureCode.h"
#include "core/Error.h"
#include "core/FileOps.h"
#include "core/RecoveryLayout.h"
#include "core/WindowedCode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Writes recovery1 .. recoveryM beside a set's chunks while they are
// copied, reading their bytes from the file being sliced: one group's code
// after the other, each window by window (WindowedCode.h), in memory
// bounded whatever the slice size.
namespace quarvel::core {

// The encoder of a code: portableAccumulator, or ISA-L's on Linux.
using AccumulatorFactory = std::function<std::unique_ptr<CodeAccumulator>(
    int sources, int outputs, const std::vector<std::uint8_t>& coefficients)>;

// The windows of a repair, which reads chunk files ahead on a second thread.
inline constexpr std::int64_t kRecoveryMemory = 64 << 20;
// The windows of a writer beside the copy of the chunks (one per file, no
// read ahead): they stay in the processor's cache from read to write, which
// costs the copy less than large windows read ahead (measured: a slice of 1
// GiB in 11 chunks with 2 recovery chunks took 1.24x the plain slice with
// 64 MiB of windows, 1.09x with windows of 150 KiB).
inline constexpr std::int64_t kRecoveryMemoryBesideCopy = 2 << 20;

// Writes a set's recovery chunks a step at a time, so that the run can show
// progress, take a cancel and retry a write after a full disk.
class RecoveryOutput
{
public:
    virtual ~RecoveryOutput() = default;
    virtual bool finished() const = 0;
    // Writes the next piece. After a failure, calling again repeats only
    // what did not happen (a Retry after a full disk); any other failure
    // ends the work.
    virtual Status step() = 0;
    // Recovery chunks done, counted by the bytes written: "Recovery 2 of 12".
    virtual std::int64_t recoveryDone() const = 0;
    // The layout, the length and every recovery chunk's digest, once finished.
    virtual RecoveryChunks result() const = 0;
};

class RecoveryWriter final : public RecoveryOutput
{
public:
    // Reads the chunks' bytes in original (the file being sliced, open
    // from its first byte, which the copy reads at the same time) and
    // writes the recovery chunks into workDir; they get `permissions` once
    // written (and owner write while they are). memory bounds the windows
    // of a group's chunks and recovery chunks together.
    RecoveryWriter(std::string workDir, const RecoveryLayout& layout, std::int64_t sliceSize,
                   std::int64_t lastChunkLength, AccumulatorFactory factory,
                   std::uint32_t permissions, const BinaryFile& original,
                   std::int64_t memory = kRecoveryMemoryBesideCopy);

    bool finished() const override { return m_group == m_layout.groups(); }
    // Encodes and writes the next window.
    Status step() override;
    std::int64_t recoveryDone() const override;
    RecoveryChunks result() const override;
    // The digest of every chunk's bytes as the code read them (chunk i at
    // i - 1), once finished: the copy's own digests must match them, or the
    // file changed between the two reads.
    const std::vector<Digest128>& chunkDigests() const { return m_chunkDigests; }

private:
    Status startGroup();
    Status finishGroup();

    std::string m_workDir;
    RecoveryLayout m_layout;
    std::int64_t m_sliceSize;
    std::int64_t m_lastChunkLength;
    AccumulatorFactory m_factory;
    std::uint32_t m_permissions;
    const BinaryFile& m_original;
    std::int64_t m_memory;

    std::int64_t m_group = 0;
    std::optional<WindowedCode> m_code; // of the group under way
    std::vector<std::string> m_outputPaths;
    std::int64_t m_doneBefore = 0; // recovery chunks of finished groups
    std::vector<Digest128> m_digests;
    std::vector<Digest128> m_chunkDigests;
};

} // namespace quarvel::core
