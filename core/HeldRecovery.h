#pragma once

#include "core/DigestThread.h"
#include "core/ErasureCode.h"
#include "core/FileOps.h"
#include "core/RecoveryLayout.h"
#include "core/RecoveryWriter.h"
#include "core/ZeroedMemory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Recovery chunks encoded while the chunks are copied: every recovery
// chunk is held in memory and fed each chunk's bytes on the digest thread,
// so that no chunk is read back; once the last chunk is copied they are
// written out. Only for sets whose M * S bytes fit kHeldRecoveryMemory;
// larger ones are made window by window beside the copy (RecoveryWriter).
namespace quarvel::core {

inline constexpr std::int64_t kHeldRecoveryMemory = 64 << 20;

// The digest thread's blocks beside held recovery: it takes about half of
// them in one batch, so that several chunks of each group meet there.
inline constexpr std::size_t kHeldRecoveryBlocks = 64;

class HeldRecovery final : public RecoveryOutput, public ChunkBytesSink
{
public:
    // Whether the recovery chunks of layout, each sliceSize bytes, fit memory.
    static bool fits(const RecoveryLayout& layout, std::int64_t sliceSize, std::int64_t memory);

    // Writes recovery1 .. recoveryM into workDir; they get `permissions`
    // once written (and owner write while they are).
    HeldRecovery(std::string workDir, const RecoveryLayout& layout, std::int64_t sliceSize,
                 const AccumulatorFactory& factory, std::uint32_t permissions);

    // On the digest thread: a batch of chunks' bytes.
    void add(std::span<const ChunkPiece> pieces) override;

    bool finished() const override { return m_next > m_layout.recoveryCount(); }
    // Writes the next recovery chunk; fails once the mapping of the memory
    // beside the copy did.
    Status step() override;
    std::int64_t recoveryDone() const override { return m_next - 1; }
    RecoveryChunks result() const override;

private:
    std::byte* recoveryBytes(std::int64_t recovery);
    void addGroup(std::int64_t group, std::span<const ChunkPiece* const> pieces);
    Status writeNext();

    std::string m_workDir;
    RecoveryLayout m_layout;
    std::int64_t m_sliceSize;
    std::uint32_t m_permissions;
    std::vector<std::unique_ptr<CodeAccumulator>> m_codes; // one per group
    ZeroedMemory m_recovery;                               // recovery j at (j - 1) * S
    std::vector<std::byte*> m_outputs;                     // the digest thread's scratch
    std::vector<const ChunkPiece*> m_groupPieces;          // and the same

    std::int64_t m_next = 1;          // the recovery chunk to write
    std::optional<BinaryFile> m_file; // recovery m_next while it is written
    std::vector<Digest128> m_digests;
    Status m_populated; // m_populating's failure, read once it is joined
    // Maps m_recovery's pages from the start, beside the copy: the digest
    // thread's first chunks touch every group's recovery chunks, and while
    // it waited for the system to map them all the copy stood still
    // (20 to 30 ms for 20 MB of fresh memory).
    std::jthread m_populating;
};

} // namespace quarvel::core
