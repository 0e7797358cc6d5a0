#include "core/SetCheck.h"

#include "core/ContentDigest.h"
#include "core/WorkerThread.h"

#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace quarvel::core {

namespace {

// Measured: a set of 1 GiB in 100 MB chunks is checked 6 % sooner with the
// whole digest apart, one of 80 MB in 10 KB chunks 10 % later.
constexpr std::int64_t kWholeDigestApartChunk = 1 << 20;

} // namespace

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
    auto problems = checkChunks(directory, names.value(), check.descriptor, depth, onChunk);
    if (!problems)
        return problems.error();
    check.problems = std::move(problems.value());
    return check;
}

Result<std::vector<SetProblem>> checkChunks(const std::string& directory, const NameIndex& names,
                                            const Descriptor& descriptor, CheckDepth depth,
                                            const CheckProgress& onChunk)
{
    std::vector<SetProblem> problems;
    const bool digests = depth == CheckDepth::Content && descriptor.digests;
    // The whole digest of large chunks is taken by a second reader on a
    // thread of its own, so that each pass hashes every byte once; the two
    // share no memory, which a handover between processors costs more than
    // a second read from the page cache. Small chunks cost their opening
    // more than their hashing, and are not opened twice.
    // A chunk the second reader cannot open or read, though the first could
    // (a file locked or replaced meanwhile), is reported with its own fault:
    // a whole digest it left unfinished proves nothing. Where no second
    // thread can start, the first reader takes the whole digest too.
    ContentDigest whole;
    std::optional<SetProblem> wholeFault;
    Status wholeWorked;
    const auto readWhole = [&](const std::stop_token& stop) {
        std::vector<std::byte> buffer(kCopyBlock);
        for (std::int64_t i = 1; i <= descriptor.chunkCount && !stop.stop_requested(); ++i) {
            OpenedChunk opened = openChunk(directory, names, descriptor, i);
            if (opened.fault != ChunkFault::None) {
                wholeFault = SetProblem{i, opened.fault, opened.error};
                return;
            }
            if (Status read = readIntoDigests(*opened.file, buffer, whole, nullptr, stop); !read) {
                wholeFault = SetProblem{i, ChunkFault::Missing, read.error()};
                return;
            }
        }
    };
    std::jthread wholePass;
    const bool wholeApart =
        digests && descriptor.sliceSize >= kWholeDigestApartChunk &&
        startWorker(wholePass, Worker::WholeDigestReader, [&](const std::stop_token& stop) {
            wholeWorked = runCaught(Worker::WholeDigestReader, [&] { readWhole(stop); });
        });
    std::vector<std::byte> buffer(digests ? kCopyBlock : 0);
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
        if (const Status taken =
                readIntoDigests(*opened.file, buffer, chunkDigest, wholeApart ? nullptr : &whole);
            !taken)
            problems.push_back({i, ChunkFault::Missing, taken.error()});
        else if (chunkDigest.digest() !=
                 descriptor.digests->chunks[static_cast<std::size_t>(i - 1)])
            problems.push_back({i, ChunkFault::Damaged, contentMismatch(opened.path)});
    }
    if (wholePass.joinable())
        wholePass.join();
    if (!wholeWorked)
        return wholeWorked.error();
    if (problems.empty() && wholeFault) {
        problems.push_back(*wholeFault);
        return problems;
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
