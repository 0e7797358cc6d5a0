#include "core/SetCheck.h"

#include "core/DigestThread.h"

#include <algorithm>
#include <map>
#include <optional>

namespace quarvel::core {

Result<SetCheck> checkSet(const std::string& directory, CheckDepth depth,
                          const CheckProgress& onChunk)
{
    auto names = NameIndex::of(directory);
    if (!names)
        return names.error();
    auto read = readSetDescriptor(directory, names.value());
    if (!read)
        return read.error();
    SetCheck check{std::move(read.value()), {}};
    check.problems = checkChunks(directory, names.value(), check.descriptor, depth, onChunk);
    return check;
}

std::vector<SetProblem> checkChunks(const std::string& directory, const NameIndex& names,
                                    const Descriptor& descriptor, CheckDepth depth,
                                    const CheckProgress& onChunk)
{
    std::vector<SetProblem> problems;
    const bool digests = depth == CheckDepth::Content && descriptor.digests;
    // Hashes one chunk while the next one is read.
    std::optional<DigestThread> hashing;
    if (digests)
        hashing.emplace();
    std::map<std::int64_t, std::string> hashed; // chunk to path
    for (std::int64_t i = 1; i <= descriptor.chunkCount; ++i) {
        if (onChunk && !onChunk(i, descriptor.chunkCount))
            return problems;
        OpenedChunk opened = openChunk(directory, names, descriptor, i);
        if (opened.fault != ChunkFault::None) {
            problems.push_back({i, opened.fault, opened.error});
            continue;
        }
        if (!digests)
            continue;
        hashing->beginChunk(i);
        const Status taken = hashing->readFrom(*opened.file);
        hashing->endChunk();
        if (taken)
            hashed.emplace(i, opened.path);
        else
            problems.push_back({i, ChunkFault::Missing, taken.error()});
    }
    if (!digests)
        return problems;
    const std::size_t unreadable = problems.size();
    for (const ChunkDigest& chunk : hashing->chunkDigests()) {
        const auto path = hashed.find(chunk.chunk);
        if (path != hashed.end() &&
            chunk.digest != descriptor.digests->chunks[static_cast<std::size_t>(chunk.chunk - 1)])
            problems.push_back({chunk.chunk, ChunkFault::Damaged, contentMismatch(path->second)});
    }
    std::inplace_merge(problems.begin(), problems.begin() + static_cast<std::ptrdiff_t>(unreadable),
                       problems.end(),
                       [](const SetProblem& a, const SetProblem& b) { return a.chunk < b.chunk; });
    // The whole digest says something new only when every chunk is right.
    if (problems.empty() && hashing->wholeDigest() != descriptor.digests->whole)
        problems.push_back(
            {0, ChunkFault::Damaged,
             Error::invalid(joinPath(directory, descriptor.name),
                            "the chunks together are not the original the set describes")});
    return problems;
}

} // namespace quarvel::core
