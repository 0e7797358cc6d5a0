/*
 * Weighs a set's recovery chunks against its losses, group by group, and writes lost chunks or
 * unsound recovery chunks anew. assessRepair gives the assessment that rebuildLostChunks and
 * rewriteRecoveryChunks start from; both pick the groups with work to do and pass them to
 * runGroups, which calls rebuildGroup or rewriteGroupRecovery for each. Those two choose the
 * sources and coefficients, and writePieces runs the code into hidden files and checks the
 * digests. All groups share one RebuildJob, whose map of written files lets runGroups remove every
 * one of them when any group fails.
 */
#include "core/SetRepair.h"

#include "core/ChunkReader.h"
#include "core/ContentDigest.h"
#include "core/RebuildLeftovers.h"
#include "core/WindowedCode.h"

#include <algorithm>
#include <optional>
#include <set>

namespace quarvel::core {

namespace {

// For sizes and zero-based places: callers take 1 off a chunk or recovery number first. A negative
// value would wrap to a huge index.
std::size_t index(std::int64_t value)
{
    return static_cast<std::size_t>(value);
}

// Only a count of exactly 1 stays singular, so 0 gives "0 chunks".
std::string plural(std::int64_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The recovery chunk's file when it is a regular file of the slice size
// and, when asked, of its digest; empty otherwise.
std::string soundRecoveryPath(const std::string& directory, const NameIndex& names,
                              const Descriptor& descriptor, std::int64_t number, bool byDigest)
{
    const std::string stored = names.find(recoveryName(static_cast<int>(number)));
    if (stored.empty())
        return {};
    const std::string path = joinPath(directory, stored);
    OpenedChunk opened = openSetFile(path, descriptor.recovery->length);
    if (!opened.file)
        return {};
    // Without the digest, a file of the right length passes even if its content is damaged.
    if (!byDigest)
        return path;
    ContentDigest digest;
    std::vector<std::byte> buffer(kCopyBlock);
    // A read that fails and a digest that differs both make the chunk unsound; no error is passed
    // on.
    if (!readIntoDigests(*opened.file, buffer, digest, nullptr) ||
        digest.digest() != descriptor.recovery->digests[index(number - 1)])
        return {};
    return path;
}

} // namespace

RepairAssessment assessRepair(const std::string& directory, const NameIndex& names,
                              const Descriptor& descriptor, std::vector<std::int64_t> lostChunks,
                              const RepairProgressHook& progress, RecoveryProof proof)
{
    RepairAssessment assessment;
    // piecePermissions searches this list by bisection, which needs it ascending. A chunk listed
    // twice would also count twice in its group.
    std::sort(lostChunks.begin(), lostChunks.end());
    assessment.lostChunks = std::move(lostChunks);
    if (!descriptor.recovery) {
        assessment.shortfall = static_cast<std::int64_t>(assessment.lostChunks.size());
        return assessment;
    }
    const RecoveryLayout& layout = descriptor.recovery->layout;
    // Losses are counted per group because a recovery chunk can stand in only for chunks of its
    // own group.
    std::vector<std::int64_t> lostInGroup(index(layout.groups()), 0);
    for (const std::int64_t chunk : assessment.lostChunks)
        ++lostInGroup[index(layout.groupOfChunk(chunk))];
    assessment.recoveryCount = layout.recoveryCount();
    // All start unsound, so those not yet reached when the hook stops the check stay that way.
    assessment.recoverySound.assign(index(assessment.recoveryCount), false);
    std::vector<std::int64_t> soundInGroup(index(layout.groups()), 0);
    for (std::int64_t j = 1; j <= assessment.recoveryCount; ++j) {
        if (progress &&
            !progress({RepairProgress::Stage::CheckingRecovery, j, assessment.recoveryCount, 0})) {
            // The shortfall is not worked out yet and still reads 0, so this flag alone keeps
            // repairable() false.
            assessment.stopped = true;
            return assessment;
        }
        // Recovery numbers fall into groups by the same rule as chunk numbers: with 3 groups,
        // chunks 1, 4 and 7 and recovery chunks 1 and 4 share the first group.
        const std::int64_t group = layout.groupOfChunk(j);
        // Reading a recovery chunk whole is worth it only where a rebuild would use it. In a group
        // without losses, sound therefore means no more than a regular file of the right length,
        // unless proof is Every.
        const bool byDigest = proof == RecoveryProof::Every || lostInGroup[index(group)] > 0;
        if (soundRecoveryPath(directory, names, descriptor, j, byDigest).empty())
            continue;
        assessment.recoverySound[index(j - 1)] = true;
        ++assessment.recoveryPresent;
        ++soundInGroup[index(group)];
    }
    // Spare recovery chunks of one group cannot cover another, hence the floor of 0 for each. A
    // group with 2 lost and 1 sound beside a group with none lost and 3 sound falls short by 1,
    // although 4 are sound in all.
    for (std::size_t g = 0; g < lostInGroup.size(); ++g)
        assessment.shortfall += std::max<std::int64_t>(0, lostInGroup[g] - soundInGroup[g]);
    return assessment;
}

std::int64_t rebuildableLosses(const Descriptor& descriptor, const RepairAssessment& assessment)
{
    if (!descriptor.recovery)
        return 0;
    const RecoveryLayout& layout = descriptor.recovery->layout;
    std::vector<std::int64_t> soundInGroup(index(layout.groups()), 0);
    for (std::int64_t j = 1; j <= assessment.recoveryCount; ++j) {
        if (assessment.recoverySound[index(j - 1)])
            ++soundInGroup[index(layout.groupOfChunk(j))];
    }
    // The losses may all fall in the weakest group, so its count is the guarantee: sound counts of
    // 2, 1 and 2 give 1. The layout must have at least one group, or there is no minimum to read.
    return *std::min_element(soundInGroup.begin(), soundInGroup.end());
}

std::string shortfallText(const RepairAssessment& assessment)
{
    const auto lost = static_cast<std::int64_t>(assessment.lostChunks.size());
    const std::string missing =
        plural(lost, "chunk") + (lost == 1 ? " is" : " are") + " missing or damaged";
    if (assessment.recoveryCount == 0)
        return missing + " and the set has no recovery chunks";
    // Lost less shortfall adds up, over the groups, the smaller of each group's lost and sound
    // counts, which is what can be rebuilt group by group.
    return missing + " and the recovery chunks at hand rebuild only " +
           std::to_string(lost - assessment.shortfall) +
           " of them: " + plural(assessment.shortfall, "more recovery chunk") + " would be needed";
}

std::string repairProgressText(const RepairProgress& progress)
{
    const std::string ofTotal =
        std::to_string(progress.done) + " of " + std::to_string(progress.total);
    switch (progress.stage) {
    case RepairProgress::Stage::CheckingChunks:
        return "Checking chunk " + ofTotal;
    case RepairProgress::Stage::CheckingRecovery:
        return "Checking recovery chunk " + ofTotal;
    // At this stage done and total are bytes, so the text after the switch shows a percentage and
    // leaves ofTotal unused.
    case RepairProgress::Stage::Rebuilding:
        break;
    }
    return "Rebuilding " + plural(progress.lostChunks, "chunk") + ": " +
           std::to_string(progress.percent()) + "%";
}

std::string rebuiltChunksText(std::int64_t count)
{
    return plural(count, "chunk") + (count == 1 ? " was" : " were") +
           " rebuilt from the recovery chunks";
}

namespace {

// Hears how many bytes of the group's code are done; false stops the rebuild.
using GroupProgress = std::function<bool(std::int64_t done)>;

// What the rebuilds of every group share.
struct RebuildJob
{
    // The job only refers to its caller's objects, so they must outlive it; runGroups keeps it as
    // a local for that span.
    const std::string& directory;
    const NameIndex& names;
    const Descriptor& descriptor;
    const RepairAssessment& assessment;
    std::int64_t memory;
    // The mode the slicer gave the set's files; none where no file tells it.
    std::optional<std::uint32_t> permissions;
    // Being a reference, the map can be filled by writePieces even though the job is passed as
    // const.
    std::map<std::int64_t, std::string>& rebuilt; // the hidden file of each piece, by number
};

// The mode of the first chunk that is not lost, else of the first sound
// recovery chunk: the slicer gave them all the source's.
std::optional<std::uint32_t> piecePermissions(const std::string& directory, const NameIndex& names,
                                              const Descriptor& descriptor,
                                              const RepairAssessment& assessment)
{
    // Candidates in order of preference: the chunks not lost, by number, then the sound recovery
    // chunks.
    std::vector<std::string> stored;
    for (std::int64_t i = 1; i <= descriptor.chunkCount; ++i) {
        if (!std::binary_search(assessment.lostChunks.begin(), assessment.lostChunks.end(), i))
            stored.push_back(names.find(chunkName(static_cast<int>(i))));
    }
    for (std::int64_t j = 1; j <= assessment.recoveryCount; ++j) {
        if (assessment.recoverySound[index(j - 1)])
            stored.push_back(names.find(recoveryName(static_cast<int>(j))));
    }
    // A name the folder lacks, or a file whose mode cannot be read, just gives way to the next
    // candidate.
    for (const std::string& name : stored) {
        if (name.empty())
            continue;
        if (const auto permissions = permissionsOf(joinPath(directory, name)))
            return permissions.value() & kTravellingPermissions;
    }
    return std::nullopt;
}

// A piece a code writes: a lost chunk or recovery chunk, by its number.
struct PieceToWrite
{
    std::int64_t number;
    std::string name;
    std::int64_t length;
    Digest128 digest;
    const char* mismatch; // why a piece that does not match its digest is refused
};

// Writes pieces into new hidden files beside the set, added to job.rebuilt,
// each from sources by its row of coefficients and proven by its digest.
Status writePieces(const RebuildJob& job, std::vector<CodeSource> sources,
                   const std::vector<PieceToWrite>& pieces,
                   const std::vector<std::uint8_t>& coefficients, const GroupProgress& progress)
{
    std::vector<CodeOutput> outputs;
    for (const PieceToWrite& piece : pieces) {
        auto file = createRebuildTemporary(job.directory, piece.name);
        if (!file)
            return file.error();
        // Noted before any later step can fail, since runGroups removes only the files it finds in
        // this map.
        job.rebuilt[piece.number] = file.value().path();
        // The open file stays writable whatever its mode.
        if (Status moded =
                job.permissions ? setPermissions(file.value().path(), *job.permissions) : Status{};
            !moded)
            return moded;
        // Outputs keep the order of pieces; the rows of coefficients and the digests from close()
        // are matched to them by that order.
        outputs.push_back({std::move(file.value()), piece.length});
    }
    // Counted now because sources is moved from in the next statement.
    const auto sourceCount = static_cast<int>(sources.size());
    // The code runs over the full recovery chunk length, while every source and output brings its
    // own length, as the set's last chunk can be shorter.
    WindowedCode code(
        std::move(sources), std::move(outputs), job.descriptor.recovery->length,
        portableAccumulator(sourceCount, static_cast<int>(pieces.size()), coefficients),
        job.memory);
    // The hook is asked before each step, so a cancel takes effect between steps. This and the
    // failures below leave the hidden files in place for runGroups to remove.
    while (!code.finished()) {
        if (!progress(code.done()))
            return Error::cancelled("the rebuild from the recovery chunks was cancelled");
        if (Status stepped = code.step(); !stepped)
            return stepped;
    }
    auto digests = code.close();
    if (!digests)
        return digests.error();
    // A piece counts as written only once its digest matches. The error names the file by its name
    // in the set, not by its hidden path.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (digests.value()[i] != pieces[i].digest)
            return Error::invalid(joinPath(job.directory, pieces[i].name), pieces[i].mismatch);
    }
    return {};
}

// One group's lost chunks into new hidden files, added to job.rebuilt.
Status rebuildGroup(const RebuildJob& job, std::int64_t group, const GroupProgress& progress)
{
    const std::string& directory = job.directory;
    const Descriptor& descriptor = job.descriptor;
    const RecoveryLayout& layout = descriptor.recovery->layout;
    const std::int64_t k = layout.chunksInGroup(group);
    const std::int64_t m = layout.shares[index(group)];
    // Turns a zero-based place in the group into a number from 1. With 3 groups, group 1 holds
    // numbers 2, 5 and 8, and place 2 gives 1 + 1 + 2 * 3 = 8. It serves recovery numbers as well.
    const auto chunkOf = [&](std::int64_t place) { return group + 1 + place * layout.groups(); };
    // The group's k chunks come first, then its m recovery chunks. Chunks count as present unless
    // the assessment lists them as lost.
    std::vector<bool> present(index(k + m), true);
    for (const std::int64_t chunk : job.assessment.lostChunks) {
        if (layout.groupOfChunk(chunk) == group)
            present[index(layout.placeInGroup(chunk))] = false;
    }
    // Recovery chunks are taken at the assessment's word; in a group with losses that includes
    // their digest.
    for (std::int64_t r = 0; r < m; ++r)
        present[index(k + r)] = job.assessment.recoverySound[index(chunkOf(r) - 1)];
    const auto recipe = rebuildRecipe(static_cast<int>(k), static_cast<int>(m), present);
    if (!recipe)
        return Error::invalid(directory, "the recovery chunks of group " +
                                             std::to_string(group + 1) + " do not suffice");
    if (recipe->lost.empty())
        return {};
    std::vector<CodeSource> sources;
    // A source below k is a chunk's place, and from k on a recovery chunk's. With k = 3 and 3
    // groups, piece 4 of group 1 is recovery place 1, which is recovery chunk 5.
    for (const int piece : recipe->sources) {
        if (piece < k) {
            const std::int64_t chunk = chunkOf(piece);
            sources.push_back(
                {joinPath(directory, job.names.find(chunkName(static_cast<int>(chunk)))),
                 expectedChunkLength(descriptor, chunk)});
        } else {
            const std::int64_t number = chunkOf(piece - k);
            sources.push_back(
                {joinPath(directory, job.names.find(recoveryName(static_cast<int>(number)))),
                 descriptor.recovery->length});
        }
    }
    std::vector<PieceToWrite> pieces;
    // Each lost piece is taken as a chunk's place, and pieces keeps the recipe's order so that
    // each row of coefficients meets the chunk it was made for.
    for (const int piece : recipe->lost) {
        const std::int64_t chunk = chunkOf(piece);
        pieces.push_back({chunk, chunkName(static_cast<int>(chunk)),
                          expectedChunkLength(descriptor, chunk),
                          descriptor.digests->chunks[index(chunk - 1)],
                          "the chunk rebuilt from the recovery chunks does not match its digest"});
    }
    return writePieces(job, std::move(sources), pieces, recipe->coefficients, progress);
}

// The group's recovery chunks that job's assessment found unsound, encoded
// again from its chunks, which are whole.
Status rewriteGroupRecovery(const RebuildJob& job, std::int64_t group,
                            const GroupProgress& progress)
{
    const Descriptor& descriptor = job.descriptor;
    const RecoveryLayout& layout = descriptor.recovery->layout;
    const std::int64_t k = layout.chunksInGroup(group);
    const std::int64_t m = layout.shares[index(group)];
    const auto numberOf = [&](std::int64_t place) { return group + 1 + place * layout.groups(); };
    // Every chunk of the group is a source, in order of place, because a row holds one coefficient
    // for each place. That is why the set may have no lost chunk.
    std::vector<CodeSource> sources;
    for (std::int64_t place = 0; place < k; ++place) {
        const std::int64_t chunk = numberOf(place);
        sources.push_back(
            {joinPath(job.directory, job.names.find(chunkName(static_cast<int>(chunk)))),
             expectedChunkLength(descriptor, chunk)});
    }
    const std::vector<std::uint8_t> rows =
        recoveryCoefficients(static_cast<int>(k), static_cast<int>(m));
    std::vector<std::uint8_t> coefficients;
    std::vector<PieceToWrite> pieces;
    for (std::int64_t r = 0; r < m; ++r) {
        const std::int64_t number = numberOf(r);
        // A sound recovery chunk is left out together with its row, so coefficients holds exactly
        // one row for each piece.
        if (job.assessment.recoverySound[index(number - 1)])
            continue;
        // The rows lie end to end, k coefficients each: with k = 4, the row for r = 2 covers
        // entries 8 to 11.
        const auto row = rows.begin() + static_cast<std::ptrdiff_t>(r * k);
        coefficients.insert(coefficients.end(), row, row + static_cast<std::ptrdiff_t>(k));
        pieces.push_back({number, recoveryName(static_cast<int>(number)),
                          descriptor.recovery->length,
                          descriptor.recovery->digests[index(number - 1)],
                          "the recovery chunk encoded again from the chunks does not match its "
                          "digest"});
    }
    if (pieces.empty())
        return {};
    return writePieces(job, std::move(sources), pieces, coefficients, progress);
}

// Runs rebuild for each group in groups, progress counting over them all;
// gives the files written by number.
Result<std::map<std::int64_t, std::string>>
runGroups(const std::string& directory, const NameIndex& names, const Descriptor& descriptor,
          const RepairAssessment& assessment, std::int64_t memory,
          const std::set<std::int64_t>& groups, const RepairProgressHook& progress,
          Status (*rebuild)(const RebuildJob&, std::int64_t, const GroupProgress&))
{
    std::map<std::int64_t, std::string> written;
    const RebuildJob job{directory,  names,
                         descriptor, assessment,
                         memory,     piecePermissions(directory, names, descriptor, assessment),
                         written};
    const std::int64_t pieceLength = job.descriptor.recovery->length;
    // Each group counts as one piece length, however many pieces it writes. With 2 groups of 1000
    // bytes, being 500 bytes into the second reports 1000 + 500 of 2000, or 75%.
    const std::int64_t total = static_cast<std::int64_t>(groups.size()) * pieceLength;
    std::int64_t groupsDone = 0;
    // groupsDone is captured by reference, so each call sees the current count. Without a hook the
    // answer is always to go on.
    const GroupProgress groupProgress = [&](std::int64_t done) {
        return !progress ||
               progress({RepairProgress::Stage::Rebuilding, groupsDone * pieceLength + done, total,
                         static_cast<std::int64_t>(job.assessment.lostChunks.size())});
    };
    for (const std::int64_t g : groups) {
        Status done = rebuild(job, g, groupProgress);
        // Reports the group as complete, and is a last chance to cancel: a false answer here
        // discards even a finished group. It must come before groupsDone goes up, or this group
        // would count twice.
        if (done && !groupProgress(pieceLength))
            done = Error::cancelled("the rebuild from the recovery chunks was cancelled");
        ++groupsDone;
        if (!done) {
            // This takes back the files of earlier, finished groups too. A failed removal is
            // ignored so that the caller gets the error that ended the work.
            for (const auto& [number, path] : job.rebuilt)
                (void)removeFile(path);
            return done.error();
        }
    }
    return written;
}

} // namespace

Result<std::map<std::int64_t, std::string>>
rebuildLostChunks(const std::string& directory, const NameIndex& names,
                  const Descriptor& descriptor, const RepairAssessment& assessment,
                  const RepairProgressHook& progress, std::int64_t memory)
{
    // Digests are required because rebuildGroup reads one for every lost chunk to prove the
    // result.
    if (!descriptor.recovery || !descriptor.digests || !assessment.repairable())
        return Error::invalid(directory, shortfallText(assessment));
    // Each group that lost chunks runs one code over the slice size.
    std::set<std::int64_t> groups;
    // The set names each group once, however many chunks it lost, since one run of the code writes
    // them all.
    for (const std::int64_t chunk : assessment.lostChunks)
        groups.insert(descriptor.recovery->layout.groupOfChunk(chunk));
    return runGroups(directory, names, descriptor, assessment, memory, groups, progress,
                     rebuildGroup);
}

Result<std::map<std::int64_t, std::string>>
rewriteRecoveryChunks(const std::string& directory, const NameIndex& names,
                      const Descriptor& descriptor, const RepairAssessment& assessment,
                      const RepairProgressHook& progress, std::int64_t memory)
{
    // A lost chunk would be missing from the sources its group is encoded from, so any loss is
    // refused before a file is made.
    if (!descriptor.recovery || !assessment.lostChunks.empty())
        return Error::invalid(directory, "recovery chunks are encoded from a whole set only");
    std::set<std::int64_t> groups;
    // Groups whose recovery chunks are all sound are left out, so their chunks are not read and do
    // not count in the progress total.
    for (std::int64_t j = 1; j <= assessment.recoveryCount; ++j) {
        if (!assessment.recoverySound[index(j - 1)])
            groups.insert(descriptor.recovery->layout.groupOfChunk(j));
    }
    return runGroups(directory, names, descriptor, assessment, memory, groups, progress,
                     rewriteGroupRecovery);
}

} // namespace quarvel::core
