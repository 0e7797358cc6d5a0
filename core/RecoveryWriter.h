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

// Writes recovery1 .. recoveryM beside a set's chunks, one group's code
// after the other, each window by window (WindowedCode.h): memory is
// bounded by kRecoveryMemory whatever the slice size.
namespace quarvel::core {

// The encoder of a code: portableAccumulator, or ISA-L's on Linux.
using AccumulatorFactory = std::function<std::unique_ptr<CodeAccumulator>(
    int sources, int outputs, const std::vector<std::uint8_t>& coefficients)>;

inline constexpr std::int64_t kRecoveryMemory = 64 << 20;
// For a writer that reads the original beside the copy of the chunks: the
// windows stay in the processor's cache from read to write, which costs
// the copy less than large windows read ahead (measured: a slice of 1 GiB
// in 11 chunks with 2 recovery chunks took 1.24x the plain slice with 64
// MiB, 1.13x with this).
inline constexpr std::int64_t kRecoveryMemoryBesideCopy = 4 << 20;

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
    // Reads chunk1 .. chunkN in workDir, or their bytes in original when
    // given (the sliced file, open, which the copy of the chunks reads at
    // the same time: no window is read ahead then); recovery chunks get
    // `permissions` once written (and owner write while they are). memory
    // bounds the windows of a group's chunks and recovery chunks together.
    RecoveryWriter(std::string workDir, const RecoveryLayout& layout, std::int64_t sliceSize,
                   std::int64_t lastChunkLength, AccumulatorFactory factory,
                   std::uint32_t permissions, std::int64_t memory = kRecoveryMemory,
                   const BinaryFile* original = nullptr);

    bool finished() const override { return m_group == m_layout.groups(); }
    // Encodes and writes the next window.
    Status step() override;
    std::int64_t recoveryDone() const override;
    RecoveryChunks result() const override;

private:
    Status startGroup();
    Status finishGroup();

    std::string m_workDir;
    RecoveryLayout m_layout;
    std::int64_t m_sliceSize;
    std::int64_t m_lastChunkLength;
    AccumulatorFactory m_factory;
    std::uint32_t m_permissions;
    std::int64_t m_memory;
    const BinaryFile* m_original;

    std::int64_t m_group = 0;
    std::optional<WindowedCode> m_code; // of the group under way
    std::vector<std::string> m_outputPaths;
    std::int64_t m_doneBefore = 0; // recovery chunks of finished groups
    std::vector<Digest128> m_digests;
};

} // namespace quarvel::core
