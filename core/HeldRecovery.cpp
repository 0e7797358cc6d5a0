#include "core/HeldRecovery.h"

#include "core/ChunkSet.h"
#include "core/WorkerThread.h"

#include <algorithm>

namespace quarvel::core {

namespace {

std::size_t index(std::int64_t value)
{
    return static_cast<std::size_t>(value);
}

// Small enough that a group's recovery segments stay in the processor's
// cache (about 200 KiB at 10 %), large enough that each call to the code
// carries real work.
constexpr std::size_t kHeldSegment = 8 << 10;

} // namespace

bool HeldRecovery::fits(const RecoveryLayout& layout, std::int64_t sliceSize, std::int64_t memory)
{
    return sliceSize > 0 && layout.recoveryCount() <= memory / sliceSize;
}

HeldRecovery::HeldRecovery(std::string workDir, const RecoveryLayout& layout,
                           std::int64_t sliceSize, const AccumulatorFactory& factory,
                           std::uint32_t permissions)
    : m_workDir(std::move(workDir)), m_layout(layout), m_sliceSize(sliceSize),
      m_permissions(permissions), m_recovery(index(layout.recoveryCount() * sliceSize)),
      m_digests(index(layout.recoveryCount()))
{
    for (std::int64_t group = 0; group < m_layout.groups(); ++group) {
        const auto k = static_cast<int>(m_layout.chunksInGroup(group));
        const auto m = static_cast<int>(m_layout.shares[index(group)]);
        m_codes.push_back(factory(k, m, recoveryCoefficients(k, m)));
    }
    const Status started = startWorker(m_populating, Worker::HeldRecoveryPopulating, [this] {
        m_populated = runCaught(Worker::HeldRecoveryPopulating, [this] { m_recovery.populate(); });
    });
    // The pages are mapped all the same, here rather than beside the copy.
    if (!started)
        m_recovery.populate();
}

std::byte* HeldRecovery::recoveryBytes(std::int64_t recovery)
{
    return m_recovery.data() + index((recovery - 1) * m_sliceSize);
}

// A batch's pieces are encoded group by group, and within a group a
// segment of every piece before the next segment of any: the group's
// recovery segments then stay in the processor's cache from one chunk to
// the next instead of travelling to memory for each chunk, which cost more
// than the code's arithmetic.
void HeldRecovery::add(std::span<const ChunkPiece> pieces)
{
    m_groupPieces.clear();
    for (const ChunkPiece& piece : pieces)
        m_groupPieces.push_back(&piece);
    std::ranges::stable_sort(m_groupPieces, {}, [this](const ChunkPiece* piece) {
        return m_layout.groupOfChunk(piece->chunk);
    });
    for (auto from = m_groupPieces.begin(); from != m_groupPieces.end();) {
        const std::int64_t group = m_layout.groupOfChunk((*from)->chunk);
        const auto to = std::find_if(from, m_groupPieces.end(), [&](const ChunkPiece* piece) {
            return m_layout.groupOfChunk(piece->chunk) != group;
        });
        addGroup(group, std::span(from, to));
        from = to;
    }
}

// Chunk i's group holds recovery chunks group + 1, group + 1 + G, ...; a
// short last chunk adds nothing beyond its end, as if padded with zeros.
void HeldRecovery::addGroup(std::int64_t group, std::span<const ChunkPiece* const> pieces)
{
    const std::int64_t groups = m_layout.groups();
    const std::int64_t share = m_layout.shares[index(group)];
    m_outputs.resize(index(share));
    std::size_t longest = 0;
    for (const ChunkPiece* piece : pieces)
        longest = std::max(longest, piece->bytes.size());
    for (std::size_t done = 0; done < longest; done += kHeldSegment) {
        for (const ChunkPiece* piece : pieces) {
            if (piece->bytes.size() <= done)
                continue;
            const auto segment =
                piece->bytes.subspan(done, std::min(piece->bytes.size() - done, kHeldSegment));
            const std::int64_t at = piece->offset + static_cast<std::int64_t>(done);
            for (std::int64_t r = 0; r < share; ++r)
                m_outputs[index(r)] = recoveryBytes(group + 1 + r * groups) + at;
            m_codes[index(group)]->add(static_cast<int>(m_layout.placeInGroup(piece->chunk)),
                                       segment, m_outputs);
        }
    }
}

Status HeldRecovery::step()
{
    if (m_populating.joinable())
        m_populating.join();
    if (!m_populated)
        return m_populated;
    if (!m_file) {
        const std::string path = joinPath(m_workDir, recoveryName(static_cast<int>(m_next)));
        auto file = openSetFileForWriting(path, m_permissions);
        if (!file)
            return file.error();
        m_file.emplace(std::move(file.value()));
    }
    return writeNext();
}

// Continues from where the last write stopped: a Retry writes only the rest.
Status HeldRecovery::writeNext()
{
    const std::span<const std::byte> bytes(recoveryBytes(m_next), index(m_sliceSize));
    if (Status written = m_file->write(bytes.subspan(index(m_file->position()))); !written)
        return written;
    auto length = m_file->currentLength();
    if (!length)
        return length.error();
    if (length.value() != m_sliceSize)
        return Error{ErrorKind::Other, m_file->path(),
                     "the file holds " + std::to_string(length.value()) + " bytes instead of " +
                         std::to_string(m_sliceSize)};
    if (m_sliceSize >= kEarlyWritebackBytes)
        m_file->startWriteback();
    const std::string path = m_file->path();
    if (Status closed = m_file->close(); !closed)
        return closed;
    m_file.reset();
    if (Status moded = finishSetFile(path, m_permissions); !moded)
        return moded;
    ContentDigest digest;
    digest.update(bytes);
    m_digests[index(m_next - 1)] = digest.digest();
    ++m_next;
    return {};
}

RecoveryChunks HeldRecovery::result() const
{
    return RecoveryChunks{m_layout, m_sliceSize, m_digests};
}

} // namespace quarvel::core
