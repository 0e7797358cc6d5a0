#include "core/SliceRun.h"

#include "core/ChunkSet.h"
#include "core/ContentDigest.h"
#include "core/DigestThread.h"
#include "core/FileOps.h"
#include "core/FolderLock.h"
#include "core/HeldRecovery.h"
#include "core/RebuildLeftovers.h"
#include "core/RecoveryThread.h"
#include "core/SyncAhead.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quarvel::core {

namespace {

constexpr std::chrono::milliseconds kRecoveryProgressInterval{100};

// One slice run. Every step returns false once the run has ended; the
// failure has then been reported to the host.
class SliceRunner
{
public:
    SliceRunner(const SlicePlan& plan, SliceHost& host, AccumulatorFactory encoder,
                std::int64_t heldRecoveryMemory)
        : m_plan(plan), m_host(host),
          m_encoder(encoder ? std::move(encoder) : AccumulatorFactory(portableAccumulator)),
          m_heldRecoveryMemory(heldRecoveryMemory)
    {}

    SliceOutcome run(const std::string& splicerPath, KitChoice kit);

private:
    enum class Preparation
    {
        Ready,
        Declined,
        Failed
    };
    struct Purge
    {
        std::vector<std::string> files;     // asked about, through the host
        std::vector<std::string> leftovers; // removed for good, sorted
    };
    Preparation prepareWorkDir();
    Result<Purge> listPurge() const;
    Status checkNamesFree() const;
    bool isNameWritten(const std::string& name) const;
    Status checkPurgeable(const std::vector<std::string>& files) const;
    Status checkSourceUnchanged() const;
    bool openFiles();
    Status openChunk(const std::string& path);
    SliceOutcome copyChunks();
    bool finishChunk(BinaryFile& file, std::int64_t chunk, std::int64_t target);
    SliceOutcome completeSet();
    SliceOutcome awaitRecoveryThread();
    SliceOutcome writeRecovery();
    bool copySplicers(const std::string& splicerPath, KitChoice kit);
    bool copySplicer(const std::string& splicerPath);

    // Repeats a write while the disk is full and the host asks for a retry.
    template <typename Write> Status writeWithRetry(Write write)
    {
        for (;;) {
            Status status = write();
            if (status || status.error().kind != ErrorKind::DiskFull ||
                !askHoldingRecovery([&] { return m_host.retryAfterDiskFull(status.error()); }))
                return status;
        }
    }
    // The recovery thread writes nothing while the user is asked: neither
    // into room just freed nor onto a medium about to be changed.
    template <typename Ask> bool askHoldingRecovery(Ask ask)
    {
        if (!m_recoveryThread)
            return ask();
        m_recoveryThread->pause();
        const bool answer = ask();
        m_recoveryThread->resume();
        return answer;
    }
    bool cancelConfirmed()
    {
        return m_host.takeCancelRequest() &&
               askHoldingRecovery([this] { return m_host.confirmCancel(); });
    }
    Error sourceChanged() const;
    bool fail(const Error& error);
    bool fail(SliceFailure failure, const Error& error);
    SliceOutcome failed(const Error& error)
    {
        fail(error);
        return SliceOutcome::Failed;
    }

    const SlicePlan& m_plan;
    SliceHost& m_host;
    std::unique_ptr<FolderLock> m_folderLock;
    AccumulatorFactory m_encoder;
    std::int64_t m_heldRecoveryMemory;
    std::optional<RecoveryChunks> m_recovery;
    std::string m_splicerFolder;
    SliceProgress m_progress;
    std::optional<BinaryFile> m_source;
    FileState m_sourceState; // as opened; the set describes this file only
    std::uint32_t m_sourcePermissions = 0;
    std::optional<BinaryFile> m_chunk;
    std::optional<DescriptorWriter> m_descriptor;
    SetDigests m_digests;
    // Fed by the digest thread, which therefore ends first.
    std::unique_ptr<HeldRecovery> m_heldRecovery;
    // Taken while the bytes pass, so the source is read once.
    std::optional<DigestThread> m_digestThread;
    // Recovery chunks too large to hold, read from the source beside the
    // copy; the thread ends before the writer and the source.
    std::optional<RecoveryWriter> m_recoveryWriter;
    std::optional<RecoveryThread> m_recoveryThread;
    // Opened before the first chunk, so that its syncs report any write of
    // the run that failed on its way to the disk.
    std::shared_ptr<SyncTarget> m_fileSystem;
    std::optional<SyncAhead> m_syncAhead;
};

Error SliceRunner::sourceChanged() const
{
    return Error{ErrorKind::Other, m_plan.sourcePath,
                 m_plan.sourceName + " changed while it was being sliced; the set is incomplete"};
}

// A file written to meanwhile has no consistent set: the chunks would hold
// parts of two files.
Status SliceRunner::checkSourceUnchanged() const
{
    const auto state = stateOf(m_plan.sourcePath);
    if (!state)
        return state.error();
    if (!(state.value() == m_sourceState))
        return sourceChanged();
    return {};
}

bool SliceRunner::fail(const Error& error)
{
    switch (error.kind) {
    case ErrorKind::DiskFull:
        return fail(SliceFailure::DiskFull, error);
    case ErrorKind::NotFound:
        return fail(SliceFailure::FileNotFound, error);
    case ErrorKind::Exists:
    case ErrorKind::Invalid:
    case ErrorKind::Cancelled:
    case ErrorKind::LogonRefused:
    case ErrorKind::Other:
        break;
    }
    return fail(SliceFailure::Other, error);
}

bool SliceRunner::fail(SliceFailure failure, const Error& error)
{
    m_recoveryThread.reset(); // the run ends here
    m_host.reportFailure(failure, error);
    return false;
}

// The purge deletes every file of the working directory: it runs only on a
// folder that is plainly one, and never deletes the source, whatever name or
// link leads to it.
Status SliceRunner::checkPurgeable(const std::vector<std::string>& files) const
{
    const std::string& dir = m_plan.workDir;
    const auto folder = identityOf(dir);
    if (!folder)
        return folder.error();
    const auto home = homeDirectory();
    const std::pair<std::string, const char*> refused[] = {
        {"/", "the root folder"},
        {home ? home.value() : std::string(), "the home folder"},
        {m_splicerFolder, "the folder that holds the program"}};
    for (const auto& [path, what] : refused) {
        if (path.empty())
            continue;
        const auto identity = identityOf(path);
        if (identity && identity.value() == folder.value())
            return Error::invalid(dir, std::string("the working directory is ") + what +
                                           "; its files are not deleted to make room for a "
                                           "chunk set. Please choose another working directory");
    }
    const auto source = identityOf(m_plan.sourcePath);
    for (const std::string& name : files) {
        const auto file = identityOf(joinPath(dir, name));
        if (source && file && file.value() == source.value())
            return Error::invalid(joinPath(dir, name),
                                  "this is the file to slice, which the purge of the working "
                                  "directory would delete");
    }
    return {};
}

bool SliceRunner::isNameWritten(const std::string& name) const
{
    if (name == kDescriptorName || name == kSplicerName || name == kWindowsSplicerName)
        return true;
    const std::int64_t recoveryCount = m_plan.recovery ? m_plan.recovery->recoveryCount() : 0;
    const std::int64_t chunk = numberInName(kChunkPrefix, name);
    const std::int64_t recovery = numberInName(kRecoveryPrefix, name);
    return (chunk >= 1 && chunk <= m_plan.chunkCount) ||
           (recovery >= 1 && recovery <= recoveryCount);
}

// A folder, link or device under a name the run writes would stop it
// halfway, after the purge: it is refused before anything changes.
Status SliceRunner::checkNamesFree() const
{
    auto names = listNames(m_plan.workDir);
    if (!names)
        return names.error();
    for (const std::string& name : names.value()) {
        const std::string path = joinPath(m_plan.workDir, name);
        if (isNameWritten(name) && !isOrdinaryFileItself(path))
            return Error::invalid(path, "the chunk set needs this name for a file, and something "
                                        "that is no plain file holds it. Please move it away or "
                                        "choose another working directory");
    }
    return {};
}

// Others get no more access to a chunk while it is written than to the
// source.
Status SliceRunner::openChunk(const std::string& path)
{
    auto chunk = openSetFileForWriting(path, m_sourcePermissions);
    if (!chunk)
        return chunk.error();
    m_chunk.emplace(std::move(chunk.value()));
    return {};
}

// What the purge takes: the folder's visible files and the hidden scratch
// of rebuilds whose set is not the one replaced, which may be the user's,
// go through the host; the scratch of rebuilds of the set that the folder's
// descriptor names is ours to remove.
Result<SliceRunner::Purge> SliceRunner::listPurge() const
{
    const std::string& dir = m_plan.workDir;
    auto files = listOrdinaryFiles(dir);
    if (!files)
        return files.error();
    auto temporaries = findTemporaryNames(dir);
    if (!temporaries)
        return temporaries.error();
    Purge purge{std::move(files.value()), {}};
    if (const auto replaced = readDescriptor(pathIgnoringCase(dir, kDescriptorName))) {
        auto leftovers = findSetLeftovers(dir, replaced.value());
        if (!leftovers)
            return leftovers.error();
        purge.leftovers = std::move(leftovers.value());
    }
    for (std::string& name : temporaries.value()) {
        if (!std::binary_search(purge.leftovers.begin(), purge.leftovers.end(), name))
            purge.files.push_back(std::move(name));
    }
    return purge;
}

SliceRunner::Preparation SliceRunner::prepareWorkDir()
{
    const std::string& dir = m_plan.workDir;
    if (dir.empty()) {
        fail(SliceFailure::Other,
             Error::invalid(dir, "no working directory was given; please choose one"));
        return Preparation::Failed;
    }
    if (identityOf(dir) && !isDirectory(dir)) {
        fail(SliceFailure::Other,
             Error::invalid(dir, "this is a file, not a folder; the working directory must be "
                                 "a folder"));
        return Preparation::Failed;
    }
    const bool created = !isDirectory(dir);
    if (created) {
        Status made = writeWithRetry([&] { return createDirectory(dir); });
        // A missing parent is no vanished file to skip: the run cannot go on.
        if (!made) {
            fail(made.error().kind == ErrorKind::DiskFull ? SliceFailure::DiskFull
                                                          : SliceFailure::Other,
                 made.error());
            return Preparation::Failed;
        }
    }
    // Held until the run ends, its descriptor complete and synced.
    auto lock = lockFolder(dir);
    if (!lock) {
        fail(SliceFailure::Other, lock.error());
        return Preparation::Failed;
    }
    m_folderLock = std::move(lock.value());
    if (created)
        return Preparation::Ready;
    if (Status free = checkNamesFree(); !free) {
        fail(SliceFailure::Other, free.error());
        return Preparation::Failed;
    }
    auto purge = listPurge();
    if (!purge) {
        fail(SliceFailure::Other, purge.error());
        return Preparation::Failed;
    }
    const auto& [files, leftovers] = purge.value();
    if (!files.empty() || !leftovers.empty()) {
        if (Status purgeable = checkPurgeable(files); !purgeable) {
            fail(SliceFailure::Other, purgeable.error());
            return Preparation::Failed;
        }
    }
    if (!files.empty() && !m_host.confirmPurge(dir, files.size()))
        return Preparation::Declined;
    // Hidden, and maybe gigabytes: the scratch of the set being replaced is
    // removed for good rather than kept in a trash.
    for (const std::string& leftover : leftovers) {
        if (Status removed = removeFile(joinPath(dir, leftover));
            !removed && removed.error().kind != ErrorKind::NotFound) {
            fail(SliceFailure::Other, removed.error());
            return Preparation::Failed;
        }
    }
    for (const std::string& name : files) {
        Status removed = m_host.discard(joinPath(dir, name));
        // A file that vanished meanwhile is reported, and the purge goes on.
        if (!removed && removed.error().kind == ErrorKind::NotFound) {
            m_host.reportFailure(SliceFailure::FileNotFound, removed.error());
        } else if (!removed) {
            fail(SliceFailure::Other, removed.error());
            return Preparation::Failed;
        }
    }
    return Preparation::Ready;
}

bool SliceRunner::openFiles()
{
    auto length = fileLength(m_plan.sourcePath);
    if (!length)
        return fail(length.error());
    m_progress.totalMax = length.value();
    m_progress.chunkMax = m_plan.sliceSize;
    m_progress.chunkCount = m_plan.chunkCount;
    m_host.showProgress(m_progress);

    auto source = BinaryFile::openForReading(m_plan.sourcePath);
    if (!source)
        return fail(source.error());
    m_source.emplace(std::move(source.value()));
    auto state = stateOf(m_plan.sourcePath);
    auto permissions = permissionsOf(m_plan.sourcePath);
    if (!state || !permissions)
        return fail(state ? permissions.error() : state.error());
    m_sourceState = state.value();
    m_sourcePermissions = permissions.value() & kTravellingPermissions;
    // The plan measured the file a moment ago; it is already another one.
    if (m_sourceState.length != m_plan.length)
        return fail(sourceChanged());

    auto fileSystem = openFileSystemOf(m_plan.workDir);
    if (!fileSystem)
        return fail(fileSystem.error());
    m_fileSystem = std::move(fileSystem.value());
    m_syncAhead.emplace([fileSystem = m_fileSystem] { return fileSystem->sync(); });

    const std::string chunkPath = joinPath(m_plan.workDir, chunkName(1));
    Status opened = writeWithRetry([&] { return openChunk(chunkPath); });
    if (!opened)
        return fail(opened.error());

    const std::string descriptorPath = joinPath(m_plan.workDir, kDescriptorName);
    opened = writeWithRetry([&]() -> Status {
        auto descriptor = DescriptorWriter::create(descriptorPath);
        if (!descriptor)
            return descriptor.error();
        m_descriptor.emplace(std::move(descriptor.value()));
        return {};
    });
    if (!opened)
        return fail(opened.error());

    Descriptor values;
    values.name = m_plan.sourceName;
    values.length = m_plan.length;
    values.chunkCount = m_plan.chunkCount;
    values.sliceSize = m_plan.sliceSize;
    values.lastChunkLength = m_plan.remainder;
    Status header = writeWithRetry([&] { return m_descriptor->writeHeader(values); });
    if (!header)
        return fail(header.error());
    m_host.requestStarted(m_plan);
    return true;
}

SliceOutcome SliceRunner::copyChunks()
{
    const std::int64_t n = m_plan.chunkCount;
    if (m_plan.recovery &&
        HeldRecovery::fits(*m_plan.recovery, m_plan.sliceSize, m_heldRecoveryMemory)) {
        m_heldRecovery = std::make_unique<HeldRecovery>(
            m_plan.workDir, *m_plan.recovery, m_plan.sliceSize, m_encoder, m_sourcePermissions);
    } else if (m_plan.recovery) {
        m_recoveryWriter.emplace(m_plan.workDir, *m_plan.recovery, m_plan.sliceSize,
                                 m_plan.remainder, m_encoder, m_sourcePermissions, *m_source);
        m_recoveryThread.emplace(*m_recoveryWriter);
    }
    m_digestThread.emplace(m_heldRecovery.get(),
                           m_heldRecovery ? kHeldRecoveryBlocks : kDigestBlocks);
    SyncAheadBlocks blocks(*m_digestThread, *m_syncAhead);
    std::int64_t chunk = 1;
    for (std::int64_t step = 1; step <= n; ++step) {
        if (cancelConfirmed())
            return SliceOutcome::Cancelled;
        const std::int64_t target = step < n ? m_plan.sliceSize : m_plan.remainder;
        m_progress.chunk = chunk;
        m_progress.totalValue += target;
        m_host.showProgress(m_progress);

        std::int64_t count = target;
        m_chunk->seek(0);
        m_digestThread->beginChunk(chunk);
        if (Status copied =
                writeWithRetry([&] { return m_chunk->copyFrom(*m_source, count, blocks); });
            !copied)
            return failed(copied.error());
        m_digestThread->endChunk();
        // The digests of a set with a failed digest thread could never be
        // written: the copy stops here rather than at its end.
        if (Status digesting = m_digestThread->status(); !digesting)
            return failed(digesting.error());
        if (!finishChunk(*m_chunk, chunk, target))
            return SliceOutcome::Failed;
        m_chunk.reset();
        ++chunk;
        if (chunk == n + 1)
            return completeSet();
        const std::string nextPath = joinPath(m_plan.workDir, chunkName(static_cast<int>(chunk)));
        Status opened = writeWithRetry([&] { return openChunk(nextPath); });
        if (!opened)
            return failed(opened.error());
        m_progress.chunkValue = 0;
        m_host.showProgress(m_progress);
        m_host.yield();
    }
    return SliceOutcome::Finished;
}

// Checks that the file holds the chunk's bytes, no more and no fewer, then
// closes and delivers it.
bool SliceRunner::finishChunk(BinaryFile& file, std::int64_t chunk, std::int64_t target)
{
    auto length = file.currentLength();
    if (!length)
        return fail(length.error());
    m_progress.chunkValue = length.value();
    m_host.showProgress(m_progress);

    const std::string chunkPath = file.path();
    if (length.value() > target)
        return fail(SliceFailure::OverBuffering,
                    Error{ErrorKind::Other, chunkPath,
                          "the chunk file already held more than one chunk of data"});
    // Shorter can only mean someone cut the file meanwhile; the set would
    // miss bytes.
    if (length.value() < target)
        return fail(SliceFailure::Other,
                    Error{ErrorKind::Other, chunkPath, "the chunk file lost bytes while written"});
    if (Status closed = file.close(); !closed)
        return fail(closed.error());
    if (Status moded = finishSetFile(chunkPath, m_sourcePermissions); !moded)
        return fail(moded.error());
    if (Status delivered = m_host.chunkWritten(chunkPath, chunk, m_plan.chunkCount); !delivered)
        return fail(SliceFailure::Delivery, delivered.error());
    return true;
}

// The recovery chunks, then the digests and record 3: only a set whose
// every file is written is complete. The source is checked once the
// recovery chunks are made, which may read it till then.
SliceOutcome SliceRunner::completeSet()
{
    if (m_plan.recovery) {
        if (const SliceOutcome written = writeRecovery(); written != SliceOutcome::Finished)
            return written;
    }
    if (Status same = checkSourceUnchanged(); !same)
        return failed(same.error());
    const auto chunkDigests = m_digestThread->chunkDigests();
    const auto wholeDigest = m_digestThread->wholeDigest();
    if (!chunkDigests || !wholeDigest)
        return failed(chunkDigests ? wholeDigest.error() : chunkDigests.error());
    for (const ChunkDigest& chunk : chunkDigests.value())
        m_digests.chunks.push_back(chunk.digest);
    m_digests.whole = wholeDigest.value();
    // The recovery chunks were made from a second read of the source: a
    // change its times do not show (a coarse clock, a mapped write) shows
    // here.
    if (m_recoveryWriter && m_recoveryWriter->chunkDigests() != m_digests.chunks)
        return failed(sourceChanged());
    Status completed =
        writeWithRetry([&] { return m_descriptor->complete(m_digests, m_recovery); });
    if (!completed)
        return failed(completed.error());
    m_descriptor.reset();
    if (Status delivered = m_host.setWritten(m_plan); !delivered) {
        fail(SliceFailure::Delivery, delivered.error());
        return SliceOutcome::Failed;
    }
    return SliceOutcome::Finished;
}

// The recovery thread may still be at work after the copy: the window
// shows its progress and takes a cancel meanwhile.
SliceOutcome SliceRunner::awaitRecoveryThread()
{
    while (!m_recoveryThread->waitFor(kRecoveryProgressInterval)) {
        m_progress.recovery = std::max<std::int64_t>(1, m_recoveryThread->recoveryDone());
        m_host.showProgress(m_progress);
        m_host.yield();
        if (cancelConfirmed())
            return SliceOutcome::Cancelled;
    }
    Status background = m_recoveryThread->join();
    if (background)
        return SliceOutcome::Finished;
    // A source cut short or changed meanwhile fails the thread's reads or
    // fills no disk: that is what the user hears, and no Retry is offered.
    if (Status same = checkSourceUnchanged(); !same)
        return failed(same.error());
    if (background.error().kind != ErrorKind::DiskFull ||
        !m_host.retryAfterDiskFull(background.error()))
        return failed(background.error());
    return SliceOutcome::Finished;
}

// What the recovery thread left undone (a full disk) is done here.
SliceOutcome SliceRunner::writeRecovery()
{
    m_progress.recoveryCount = m_plan.recovery->recoveryCount();
    m_progress.chunkValue = 0;
    RecoveryOutput* writer = m_heldRecovery.get();
    if (writer != nullptr) {
        // Every byte is in the recovery chunks now, unless the thread failed.
        if (const auto fed = m_digestThread->chunkDigests(); !fed)
            return failed(fed.error());
    } else {
        if (const SliceOutcome awaited = awaitRecoveryThread(); awaited != SliceOutcome::Finished)
            return awaited;
        writer = &*m_recoveryWriter;
    }
    while (!writer->finished()) {
        m_progress.recovery = std::max<std::int64_t>(1, writer->recoveryDone());
        m_host.showProgress(m_progress);
        m_host.yield();
        if (cancelConfirmed())
            return SliceOutcome::Cancelled;
        const std::int64_t doneBefore = writer->recoveryDone();
        if (Status stepped = writeWithRetry([&] { return writer->step(); }); !stepped)
            return failed(stepped.error());
        // The disk takes the recovery chunks while the next are written, as
        // it took the chunks: the last sync then waits for little.
        m_syncAhead->wrote((writer->recoveryDone() - doneBefore) * m_plan.sliceSize);
    }
    m_progress.recovery = m_progress.recoveryCount;
    m_host.showProgress(m_progress);
    m_recovery = writer->result();
    return SliceOutcome::Finished;
}

// Mendrel.exe travels too, from beside the splicer: the sender cannot know
// the recipient's system.
bool SliceRunner::copySplicers(const std::string& splicerPath, KitChoice kit)
{
    for (const std::string& program : kitPrograms(splicerPath, kit)) {
        if (!copySplicer(program))
            return false;
    }
    return true;
}

bool SliceRunner::copySplicer(const std::string& splicerPath)
{
    if (!isOrdinaryFile(splicerPath))
        return true;
    const std::string target =
        joinPath(m_plan.workDir, std::filesystem::path(splicerPath).filename().string());
    Status copied = writeWithRetry([&] { return copyFile(splicerPath, target); });
    // The splicer vanishing now spoils nothing of the set: say so and go on.
    if (!copied && copied.error().kind == ErrorKind::NotFound) {
        m_host.reportFailure(SliceFailure::FileNotFound, copied.error());
        return true;
    }
    return copied || fail(copied.error());
}

SliceOutcome SliceRunner::run(const std::string& splicerPath, KitChoice kit)
{
    if (!splicerPath.empty())
        m_splicerFolder = std::filesystem::path(splicerPath).parent_path().string();
    switch (prepareWorkDir()) {
    case Preparation::Ready:
        break;
    case Preparation::Declined:
        return SliceOutcome::PurgeDeclined;
    case Preparation::Failed:
        return SliceOutcome::Failed;
    }
    if (!openFiles())
        return SliceOutcome::Failed;
    if (const SliceOutcome copied = copyChunks(); copied != SliceOutcome::Finished)
        return copied;
    if (Status closed = m_source->close(); !closed)
        return failed(closed.error());
    if (!copySplicers(splicerPath, kit))
        return SliceOutcome::Failed;
    // "Finished" is said only once the set is on the disk: users take the
    // medium out right then.
    Status synced = m_syncAhead->finish();
    if (synced)
        synced = m_fileSystem->sync();
    if (!synced)
        return failed(synced.error());
    m_host.finished(m_plan);
    return SliceOutcome::Finished;
}

} // namespace

std::vector<std::string> kitPrograms(const std::string& splicerPath, KitChoice kit)
{
    if (splicerPath.empty())
        return {};
    const std::string folder = std::filesystem::path(splicerPath).parent_path().string();
    std::vector<std::string> programs;
    for (const char* name : kitProgramNames(kit))
        programs.push_back(joinPath(folder, name));
    return programs;
}

SliceOutcome runSlice(const SlicePlan& plan, SliceHost& host, const std::string& splicerPath,
                      KitChoice kit, const AccumulatorFactory& encoder,
                      std::int64_t heldRecoveryMemory)
{
    return SliceRunner(plan, host, encoder, heldRecoveryMemory).run(splicerPath, kit);
}

} // namespace quarvel::core
