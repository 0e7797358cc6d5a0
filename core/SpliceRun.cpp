#include "core/SpliceRun.h"

#include "core/ChunkReader.h"
#include "core/ChunksOpenedAhead.h"
#include "core/ContentDigest.h"
#include "core/DigestThread.h"
#include "core/FileOps.h"
#include "core/FolderLock.h"
#include "core/RebuildLeftovers.h"
#include "core/SetCheck.h"
#include "core/SetRepair.h"
#include "core/SyncAhead.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace quarvel::core {

namespace {

class SpliceRunner
{
public:
    SpliceRunner(const std::string& directory, SpliceHost& host)
        : m_directory(directory), m_host(host)
    {}

    SpliceResult run();

private:
    // The descriptor, or nothing with refusal set to why the run ends.
    std::optional<Descriptor> readCheckedDescriptor(SpliceOutcome& refusal);
    // Nothing when the step went through; else why the run ends.
    std::optional<SpliceOutcome> startSyncAhead(const std::string& outputPath);
    std::optional<SpliceOutcome> rebuild(const Descriptor& descriptor, BinaryFile& output);
    std::optional<SpliceOutcome> copyChunks(const Descriptor& descriptor, BinaryFile& output);
    std::optional<SpliceOutcome> copyChunk(const Descriptor& descriptor, std::int64_t chunk,
                                           OpenedChunk opened, BinaryFile& output);
    // Compares the digests of the chunks before `before` that the thread
    // has ready, or all of them when waiting.
    std::optional<SpliceOutcome> checkChunkDigests(const Descriptor& descriptor,
                                                   std::int64_t before, bool wait);
    OpenedChunk openSetChunk(const Descriptor& descriptor, std::int64_t chunk);
    // Chunk's file: its rebuilt one while there is one.
    std::string setChunkPath(std::int64_t chunk) const;
    SpliceOutcome chunkFault(SpliceOutcome outcome, std::int64_t chunk, Error error);
    // The rebuild could not go on: the output, or the run's own work, failed.
    SpliceOutcome writeFailed(const Error& error);
    enum class RepairEnd
    {
        Rebuilt,
        NotRebuilt, // the fault's report says why
        Cancelled
    };
    RepairEnd repair(const Descriptor& descriptor);
    void reportFault(const Descriptor& descriptor);
    void removeRebuiltChunks();
    SpliceOutcome finish(const Descriptor& descriptor, BinaryFile& output,
                         const std::string& outputPath);

    const std::string& m_directory;
    SpliceHost& m_host;
    std::optional<NameIndex> m_names;
    // Of the copy under way; hashes a chunk while the next one is copied.
    std::optional<DigestThread> m_digestThread;
    std::optional<Digest128> m_wholeDigest; // once every chunk is copied
    std::int64_t m_checkedChunks = 0;       // chunks 1 .. this compared
    // The rebuild takes chunk 1's mode, which the slicer gave the source's.
    std::optional<std::uint32_t> m_permissions;
    // The first missing or damaged chunk, reported only when the recovery
    // chunks cannot stand in for it.
    struct Fault
    {
        SpliceOutcome outcome;
        std::int64_t chunk;
        Error error;
    };
    std::optional<Fault> m_fault;
    // Chunks rebuilt from the recovery chunks, read from these hidden files.
    std::map<std::int64_t, std::string> m_rebuilt;
    std::optional<SyncAhead> m_syncAhead;
};

std::optional<Descriptor> SpliceRunner::readCheckedDescriptor(SpliceOutcome& refusal)
{
    auto names = NameIndex::of(m_directory);
    auto read =
        names ? readSetDescriptor(m_directory, names.value()) : Result<Descriptor>(names.error());
    if (!read && (!names || read.error().kind == ErrorKind::NotFound)) {
        m_host.descriptorMissing();
        refusal = SpliceOutcome::NoDescriptor;
        return std::nullopt;
    }
    m_names.emplace(std::move(names.value()));
    if (!read) {
        m_host.descriptorRefused(read.error());
        refusal = SpliceOutcome::DescriptorRefused;
        return std::nullopt;
    }
    return read.value();
}

SpliceResult SpliceRunner::run()
{
    SpliceResult result;
    const std::optional<Descriptor> descriptor = readCheckedDescriptor(result.outcome);
    if (!descriptor)
        return result;
    result.outputPath = joinPath(m_directory, descriptor->name);
    // A read-only file says "keep me": no reader replaces it unasked.
    if (isReadOnlyFile(result.outputPath)) {
        m_host.writeFailed(Error::invalid(result.outputPath,
                                          "a read-only file of that name exists and is not "
                                          "replaced; make it writable or move it away first"));
        result.outcome = SpliceOutcome::WriteFailed;
        return result;
    }
    if (!m_host.confirmSplice(*descriptor)) {
        result.outcome = SpliceOutcome::Declined;
        return result;
    }
    m_host.rebuildStarted(*descriptor);
    auto lock = lockFolder(m_directory);
    // Files of that kind that lie there before this run cannot be its own.
    const Status cleared = lock ? removeSetLeftovers(m_directory, *descriptor) : lock.error();
    auto output = cleared ? createRebuildTemporary(m_directory, descriptor->name)
                          : Result<BinaryFile>(cleared.error());
    if (!output) {
        m_host.writeFailed(output.error());
        result.outcome = SpliceOutcome::WriteFailed;
        return result;
    }
    const std::string temporaryPath = output.value().path();
    std::optional<SpliceOutcome> stopped = startSyncAhead(temporaryPath);
    if (!stopped)
        stopped = rebuild(*descriptor, output.value());
    result.outcome = stopped ? *stopped : finish(*descriptor, output.value(), result.outputPath);
    removeRebuiltChunks();
    if (result.outcome != SpliceOutcome::Verified) {
        // Only the temporary file is this run's. A file of the output's name
        // is untouched unless the rename was made and only the folder's sync
        // failed: the rebuild then stands in its place, reported unsynced.
        (void)output.value().close();
        (void)removeFile(temporaryPath);
    }
    return result;
}

// Opened before the rebuild is written, so that its syncs report any write
// that failed on its way to the disk.
std::optional<SpliceOutcome> SpliceRunner::startSyncAhead(const std::string& outputPath)
{
    auto target = openFileForSync(outputPath);
    if (!target) {
        m_host.writeFailed(target.error());
        return SpliceOutcome::WriteFailed;
    }
    m_syncAhead.emplace([shared = std::shared_ptr<SyncTarget>(std::move(target.value()))] {
        return shared->sync();
    });
    return std::nullopt;
}

// Appends chunk1 .. chunkN to output, each proven by its digest where the
// set has digests; the whole is proven by finish. At the first missing or
// damaged chunk of a set with recovery chunks, every lost chunk is rebuilt
// from them and the copy starts again, with the rebuilt chunks in place.
std::optional<SpliceOutcome> SpliceRunner::rebuild(const Descriptor& descriptor, BinaryFile& output)
{
    // Only chunkFault stops the copy with these outcomes, and it sets m_fault.
    const auto lostChunk = [](const std::optional<SpliceOutcome>& stopped) {
        return stopped &&
               (*stopped == SpliceOutcome::ChunkMissing || *stopped == SpliceOutcome::ChunkDamaged);
    };
    auto stopped = copyChunks(descriptor, output);
    if (lostChunk(stopped)) {
        switch (repair(descriptor)) {
        case RepairEnd::Cancelled:
            return SpliceOutcome::Cancelled;
        case RepairEnd::Rebuilt:
            output.seek(0);
            stopped = copyChunks(descriptor, output);
            break;
        case RepairEnd::NotRebuilt:
            break;
        }
    }
    if (lostChunk(stopped))
        reportFault(descriptor);
    return stopped;
}

// A chunk's digest is compared once the thread has it, without waiting,
// so that hashing overlaps copying the chunks after it (a wait per chunk
// costs more than the copy of a small one); a fault of an earlier chunk is
// still the one reported.
std::optional<SpliceOutcome> SpliceRunner::copyChunks(const Descriptor& descriptor,
                                                      BinaryFile& output)
{
    const auto earlierFaultFirst = [](const std::optional<SpliceOutcome>& stopped) {
        return *stopped == SpliceOutcome::ChunkMissing || *stopped == SpliceOutcome::ChunkDamaged;
    };
    m_wholeDigest.reset();
    m_digestThread.reset();
    if (descriptor.digests)
        m_digestThread.emplace();
    m_checkedChunks = 0;
    ChunksOpenedAhead opening(1, descriptor.chunkCount, [this, &descriptor](std::int64_t chunk) {
        return openSetChunk(descriptor, chunk);
    });
    for (std::int64_t i = 1; i <= descriptor.chunkCount; ++i) {
        Result<OpenedChunk> opened = opening.take();
        if (!opened)
            return writeFailed(opened.error());
        const auto stopped = copyChunk(descriptor, i, std::move(opened.value()), output);
        if (!stopped || earlierFaultFirst(stopped)) {
            if (const auto damaged = checkChunkDigests(descriptor, i, stopped.has_value()))
                return damaged;
        }
        if (stopped)
            return stopped;
        if (!m_host.continueAfterChunk())
            return SpliceOutcome::Cancelled;
    }
    if (!m_digestThread)
        return std::nullopt;
    if (const auto damaged = checkChunkDigests(descriptor, descriptor.chunkCount + 1, true))
        return damaged;
    const auto whole = m_digestThread->wholeDigest();
    if (!whole)
        return writeFailed(whole.error());
    m_wholeDigest = whole.value();
    return std::nullopt;
}

std::optional<SpliceOutcome> SpliceRunner::checkChunkDigests(const Descriptor& descriptor,
                                                             std::int64_t before, bool wait)
{
    if (!m_digestThread)
        return std::nullopt;
    if (Status digesting = m_digestThread->status(); !digesting)
        return writeFailed(digesting.error());
    const std::int64_t last =
        wait ? before - 1 : std::min(before - 1, m_digestThread->endedChunkCount());
    while (m_checkedChunks < last) {
        const std::int64_t chunk = ++m_checkedChunks;
        const auto digest = m_digestThread->chunkDigest(chunk);
        if (!digest)
            return writeFailed(digest.error());
        if (digest.value() != descriptor.digests->chunks[static_cast<std::size_t>(chunk - 1)])
            return chunkFault(SpliceOutcome::ChunkDamaged, chunk,
                              contentMismatch(setChunkPath(chunk)));
    }
    return std::nullopt;
}

SpliceOutcome SpliceRunner::chunkFault(SpliceOutcome outcome, std::int64_t chunk, Error error)
{
    m_fault = Fault{outcome, chunk, std::move(error)};
    return outcome;
}

SpliceOutcome SpliceRunner::writeFailed(const Error& error)
{
    m_host.writeFailed(error);
    return SpliceOutcome::WriteFailed;
}

// Every chunk is checked to learn all that is lost, not only the first.
SpliceRunner::RepairEnd SpliceRunner::repair(const Descriptor& descriptor)
{
    if (!descriptor.recovery || !m_rebuilt.empty())
        return RepairEnd::NotRebuilt;
    const RepairProgressHook progress = [this](const RepairProgress& step) {
        return m_host.repairProgress(step);
    };
    bool stopped = false;
    const auto checking = [&](std::int64_t chunk, std::int64_t count) {
        stopped = !progress({RepairProgress::Stage::CheckingChunks, chunk, count, 0});
        return !stopped;
    };
    const auto problems =
        checkChunks(m_directory, *m_names, descriptor, CheckDepth::Content, checking);
    if (stopped)
        return RepairEnd::Cancelled;
    if (!problems) {
        m_fault->error.reason +=
            "; checking the other chunks failed: " + problems.error().describe();
        return RepairEnd::NotRebuilt;
    }
    std::vector<std::int64_t> lost;
    for (const SetProblem& problem : problems.value()) {
        if (problem.chunk > 0)
            lost.push_back(problem.chunk);
    }
    if (lost.empty())
        return RepairEnd::NotRebuilt;
    const RepairAssessment assessment =
        assessRepair(m_directory, *m_names, descriptor, lost, progress);
    if (assessment.stopped)
        return RepairEnd::Cancelled;
    if (!assessment.repairable()) {
        m_fault->error.reason += "; " + shortfallText(assessment);
        return RepairEnd::NotRebuilt;
    }
    auto rebuilt = rebuildLostChunks(m_directory, *m_names, descriptor, assessment, progress);
    if (!rebuilt && rebuilt.error().kind == ErrorKind::Cancelled)
        return RepairEnd::Cancelled;
    if (!rebuilt) {
        m_fault->error.reason +=
            "; rebuilding it from the recovery chunks failed: " + rebuilt.error().describe();
        return RepairEnd::NotRebuilt;
    }
    m_rebuilt = std::move(rebuilt.value());
    m_host.chunksRebuilt(static_cast<std::int64_t>(m_rebuilt.size()));
    return RepairEnd::Rebuilt;
}

void SpliceRunner::reportFault(const Descriptor& descriptor)
{
    if (m_fault->outcome == SpliceOutcome::ChunkDamaged)
        m_host.chunkDamaged(m_fault->chunk, descriptor.chunkCount, m_fault->error);
    else
        m_host.chunkMissing(m_fault->chunk, descriptor.chunkCount, m_fault->error);
}

void SpliceRunner::removeRebuiltChunks()
{
    for (const auto& [chunk, path] : m_rebuilt)
        (void)removeFile(path);
    m_rebuilt.clear();
}

std::string SpliceRunner::setChunkPath(std::int64_t chunk) const
{
    const auto rebuilt = m_rebuilt.find(chunk);
    return rebuilt == m_rebuilt.end() ? chunkPath(m_directory, *m_names, chunk) : rebuilt->second;
}

OpenedChunk SpliceRunner::openSetChunk(const Descriptor& descriptor, std::int64_t chunk)
{
    if (!m_rebuilt.contains(chunk))
        return openChunk(m_directory, *m_names, descriptor, chunk);
    OpenedChunk opened;
    opened.path = setChunkPath(chunk);
    auto file = BinaryFile::openItself(opened.path);
    if (file) {
        opened.file.emplace(std::move(file.value()));
    } else {
        opened.fault = ChunkFault::Missing;
        opened.error = file.error();
    }
    return opened;
}

std::optional<SpliceOutcome> SpliceRunner::copyChunk(const Descriptor& descriptor, std::int64_t i,
                                                     OpenedChunk opened, BinaryFile& output)
{
    const std::int64_t n = descriptor.chunkCount;
    switch (opened.fault) {
    case ChunkFault::Missing:
        return chunkFault(SpliceOutcome::ChunkMissing, i, opened.error);
    case ChunkFault::Damaged:
        return chunkFault(SpliceOutcome::ChunkDamaged, i, opened.error);
    case ChunkFault::None:
        break;
    }
    BinaryFile& chunk = *opened.file;
    if (i == 1) {
        const auto permissions = permissionsOf(opened.path);
        if (permissions)
            m_permissions = permissions.value() & kTravellingPermissions;
        // Others read the file being rebuilt no more than its chunks.
        if (Status moded = m_permissions
                               ? setPermissions(output.path(), *m_permissions | kOwnerWrite)
                               : Status{};
            !moded) {
            m_host.writeFailed(moded.error());
            return SpliceOutcome::WriteFailed;
        }
    }
    m_host.chunkStarted(i, n);
    if (!m_host.yieldBeforeCopy())
        return SpliceOutcome::Cancelled;
    const std::int64_t length = expectedChunkLength(descriptor, i);
    std::int64_t count = length;
    // A set with digests is read through the digest: one pass proves each
    // chunk, and nothing is put in place unproven.
    Status copied;
    if (m_digestThread) {
        SyncAheadBlocks blocks(*m_digestThread, *m_syncAhead);
        m_digestThread->beginChunk(i);
        copied = output.copyFrom(chunk, count, blocks);
        m_digestThread->endChunk();
    } else {
        copied = output.copyFrom(chunk, count);
        m_syncAhead->wrote(length - count);
    }
    if (!copied) {
        if (copied.error().side == FailedSide::Write) {
            m_host.writeFailed(copied.error());
            return SpliceOutcome::WriteFailed;
        }
        return chunkFault(SpliceOutcome::ChunkMissing, i, copied.error());
    }
    m_host.chunkCopied(output.position());
    if (Status closed = chunk.close(); !closed)
        return chunkFault(SpliceOutcome::ChunkMissing, i, closed.error());
    return std::nullopt;
}

// Proves the rebuild by its length and digest, puts it on the disk and in
// the output's place, and only then says so.
SpliceOutcome SpliceRunner::finish(const Descriptor& descriptor, BinaryFile& output,
                                   const std::string& outputPath)
{
    const auto length = output.currentLength();
    const bool digestHolds =
        !descriptor.digests || (m_wholeDigest && *m_wholeDigest == descriptor.digests->whole);
    if (!length || length.value() != descriptor.length || !digestHolds) {
        m_host.verificationFailed(descriptor);
        return SpliceOutcome::VerificationFailed;
    }
    Status done = m_syncAhead->finish();
    if (done)
        done = output.sync();
    if (done)
        done = output.close();
    if (done && m_permissions)
        done = setPermissions(output.path(), *m_permissions);
    if (done)
        done = renameFile(output.path(), outputPath);
    if (done)
        done = syncDirectory(m_directory);
    if (!done) {
        m_host.writeFailed(done.error());
        return SpliceOutcome::WriteFailed;
    }
    m_host.verified(descriptor);
    return SpliceOutcome::Verified;
}

} // namespace

SpliceResult runSplice(const std::string& directory, SpliceHost& host)
{
    return SpliceRunner(directory, host).run();
}

} // namespace quarvel::core
