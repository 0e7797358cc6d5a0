#include "core/SetCheck.h"

#include "core/ContentDigest.h"

#include <vector>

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
    // On the calling thread: reads from the page cache are quick, and a
    // second thread's handover cost more than it saved, even for 100 MB chunks.
    std::vector<std::byte> buffer(digests ? kCopyBlock : 0);
    ContentDigest whole;
    ContentDigest chunkDigest;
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
        chunkDigest.reset();
        if (const Status taken = readIntoDigests(*opened.file, buffer, chunkDigest, &whole); !taken)
            problems.push_back({i, ChunkFault::Missing, taken.error()});
        else if (chunkDigest.digest() !=
                 descriptor.digests->chunks[static_cast<std::size_t>(i - 1)])
            problems.push_back({i, ChunkFault::Damaged, contentMismatch(opened.path)});
    }
    // The whole digest says something new only when every chunk is right.
    if (digests && problems.empty() && whole.digest() != descriptor.digests->whole)
        problems.push_back(
            {0, ChunkFault::Damaged,
             Error::invalid(joinPath(directory, descriptor.name),
                            "the chunks together are not the original the set describes")});
    return problems;
}

} // namespace quarvel::core
