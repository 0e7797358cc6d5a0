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

// Writes recovery1 .. recoveryM beside a set's finished chunks, one group's
// code after the other, each window by window (WindowedCode.h): memory is
// bounded by kRecoveryMemory whatever the slice size.
namespace quarvel::core {

// The encoder of a code: portableAccumulator, or ISA-L's on Linux.
using AccumulatorFactory = std::function<std::unique_ptr<CodeAccumulator>(
    int sources, int outputs, const std::vector<std::uint8_t>& coefficients)>;

inline constexpr std::int64_t kRecoveryMemory = 64 << 20;

class RecoveryWriter
{
public:
    // Reads chunk1 .. chunkN in workDir; recovery chunks get `permissions`
    // once written (and owner write while they are). memory bounds the
    // windows of a group's chunks and recovery chunks together.
    RecoveryWriter(std::string workDir, const RecoveryLayout& layout, std::int64_t sliceSize,
                   std::int64_t lastChunkLength, AccumulatorFactory factory,
                   std::uint32_t permissions, std::int64_t memory = kRecoveryMemory);

    bool finished() const { return m_group == m_layout.groups(); }
    // Encodes and writes the next window. After a failure, calling again
    // repeats only what did not happen (a Retry after a full disk); any
    // other failure ends the work.
    Status step();
    // Recovery chunks done, counted by the bytes written: "Recovery 2 of 12".
    std::int64_t recoveryDone() const;
    // The layout, the length and every recovery chunk's digest, once finished.
    RecoveryChunks result() const;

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

    std::int64_t m_group = 0;
    std::optional<WindowedCode> m_code; // of the group under way
    std::vector<std::string> m_outputPaths;
    std::int64_t m_doneBefore = 0; // recovery chunks of finished groups
    std::vector<Digest128> m_digests;
};

} // namespace quarvel::core
