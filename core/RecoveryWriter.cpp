/*
 * Encodes a set's recovery chunks group by group and gathers the digests of what was read and
 * written. Each step codes one window: the first of a group opens its files through startGroup,
 * and the one that completes it goes on to finishGroup, which moves to the next group. m_code is
 * set only while a group is under way, which is how step knows whether to start one.
 */
#include "core/RecoveryWriter.h"

#include "core/ChunkSet.h"

#include <algorithm>

namespace quarvel::core {

namespace {

std::size_t index(std::int64_t value)
{
    return static_cast<std::size_t>(value);
}

} // namespace

// The original is kept by reference and must outlive the writer. Both digest lists get their full
// size here because finishGroup assigns by index.
RecoveryWriter::RecoveryWriter(std::string workDir, const RecoveryLayout& layout,
                               std::int64_t sliceSize, std::int64_t lastChunkLength,
                               AccumulatorFactory factory, std::uint32_t permissions,
                               const BinaryFile& original, std::int64_t memory)
    : m_workDir(std::move(workDir)), m_layout(layout), m_sliceSize(sliceSize),
      m_lastChunkLength(lastChunkLength), m_factory(std::move(factory)), m_permissions(permissions),
      m_original(original), m_memory(memory), m_digests(index(layout.recoveryCount())),
      m_chunkDigests(index(layout.chunkCount))
{}

std::int64_t RecoveryWriter::recoveryDone() const
{
    // Must come first: once finished, m_group is one past the last share.
    if (finished())
        return m_layout.recoveryCount();
    const std::int64_t share = m_layout.shares[index(m_group)];
    const std::int64_t written = m_code ? m_code->done() : 0;
    // With a share of 3 and half of the slice done, 3 * 50 / 100 counts 1 recovery chunk. A slice
    // size of 0 would divide by zero.
    return m_doneBefore + (m_sliceSize == 0 ? 0 : share * written / m_sliceSize);
}

RecoveryChunks RecoveryWriter::result() const
{
    return RecoveryChunks{m_layout, m_sliceSize, m_digests};
}

// The group's chunks are (group + 1), (group + 1) + G, ...; its recovery
// chunks are numbered the same way.
Status RecoveryWriter::startGroup()
{
    const std::int64_t groups = m_layout.groups();
    const std::int64_t k = m_layout.chunksInGroup(m_group);
    const std::int64_t m = m_layout.shares[index(m_group)];
    std::vector<CodeSource> sources;
    for (std::int64_t place = 0; place < k; ++place) {
        const std::int64_t chunk = m_group + 1 + place * groups;
        // Only the set's last chunk may be shorter than a slice; with 10 chunks in 3 groups, group
        // 0 reads chunks 1, 4, 7 and 10, the last at its own length.
        const std::int64_t length = chunk < m_layout.chunkCount ? m_sliceSize : m_lastChunkLength;
        sources.push_back({m_original.path(), length, &m_original, (chunk - 1) * m_sliceSize});
    }
    std::vector<CodeOutput> outputs;
    // A start that failed part way may have left paths here, and the next step starts the same
    // group afresh because m_code is still empty.
    m_outputPaths.clear();
    for (std::int64_t r = 0; r < m; ++r) {
        const std::string path =
            joinPath(m_workDir, recoveryName(static_cast<int>(m_group + 1 + r * groups)));
        auto file = openSetFileForWriting(path, m_permissions);
        if (!file)
            return file.error();
        outputs.push_back({std::move(file.value()), m_sliceSize});
        m_outputPaths.push_back(path);
    }
    m_code.emplace(std::move(sources), std::move(outputs), m_sliceSize,
                   m_factory(static_cast<int>(k), static_cast<int>(m),
                             recoveryCoefficients(static_cast<int>(k), static_cast<int>(m))),
                   m_memory, WindowedCode::ReadAhead::None);
    return {};
}

Status RecoveryWriter::finishGroup()
{
    auto digests = m_code->close();
    if (!digests)
        return digests.error();
    for (std::size_t r = 0; r < m_outputPaths.size(); ++r) {
        if (Status moded = finishSetFile(m_outputPaths[r], m_permissions); !moded)
            return moded;
        // The index is the recovery chunk's number less one: in group 1 of 3, r = 2 is recovery8,
        // at index 7.
        m_digests[index(m_group) + r * index(m_layout.groups())] = digests.value()[r];
    }
    for (std::int64_t place = 0; place < m_layout.chunksInGroup(m_group); ++place)
        m_chunkDigests[index(m_group + place * m_layout.groups())] =
            m_code->sourceDigest(index(place));
    // The finished share moves into m_doneBefore as m_code goes, so recoveryDone neither drops
    // back nor counts it twice. The reset has to follow the loop above, which still asks m_code
    // for digests.
    m_doneBefore += m_layout.shares[index(m_group)];
    m_code.reset();
    ++m_group;
    return {};
}

// Not to be called once finished() is true, as there is no share left for startGroup to look up.
Status RecoveryWriter::step()
{
    if (!m_code) {
        if (Status started = startGroup(); !started)
            return started;
    }
    if (Status stepped = m_code->step(); !stepped)
        return stepped;
    return m_code->finished() ? finishGroup() : Status{};
}

} // namespace quarvel::core
