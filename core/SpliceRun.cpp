#include "core/SpliceRun.h"

#include "core/ChunkReader.h"
#include "core/ContentDigest.h"
#include "core/FileOps.h"
#include "core/RebuildLeftovers.h"

#include <optional>

namespace quarvel::core {

namespace {

// How many names beside the output a rebuild tries before giving up: each
// is taken only when nothing of that name exists.
constexpr int kTemporaryNameAttempts = 1000;

// The rebuild is written here and renamed onto the output only once it is
// proven and on the disk. A leading "." keeps it out of listings and out of
// every reader's reach as an original's name.
Result<BinaryFile> createTemporaryBeside(const std::string& directory, const std::string& name)
{
    Error last = Error::invalid(directory, "no free temporary name");
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string path = joinPath(directory, rebuildTemporaryName(name, attempt));
        auto file = BinaryFile::createNew(path);
        if (file || file.error().kind != ErrorKind::Exists)
            return file;
        last = file.error();
    }
    return last;
}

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
    std::optional<SpliceOutcome> rebuild(const Descriptor& descriptor, BinaryFile& output);
    std::optional<SpliceOutcome> copyChunk(const Descriptor& descriptor, std::int64_t chunk,
                                           BinaryFile& output);
    SpliceOutcome finish(const Descriptor& descriptor, BinaryFile& output,
                         const std::string& outputPath);

    const std::string& m_directory;
    SpliceHost& m_host;
    std::optional<NameIndex> m_names;
    ContentDigest m_wholeDigest;
    ContentDigest m_chunkDigest;
    std::int64_t m_handedToDisk = 0; // output bytes whose writeback has started
    // The rebuild takes chunk 1's mode, which the slicer gave the source's.
    std::optional<std::uint32_t> m_permissions;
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
    // Files of that kind that lie there before this run cannot be its own.
    const Status cleared = removeRebuildLeftovers(m_directory, descriptor->name);
    auto output = cleared ? createTemporaryBeside(m_directory, descriptor->name)
                          : Result<BinaryFile>(cleared.error());
    if (!output) {
        m_host.writeFailed(output.error());
        result.outcome = SpliceOutcome::WriteFailed;
        return result;
    }
    const std::string temporaryPath = output.value().path();
    const std::optional<SpliceOutcome> stopped = rebuild(*descriptor, output.value());
    result.outcome = stopped ? *stopped : finish(*descriptor, output.value(), result.outputPath);
    if (result.outcome != SpliceOutcome::Verified) {
        // Only the temporary file is this run's. A file of the output's name
        // is untouched unless the rename was made and only the folder's sync
        // failed: the rebuild then stands in its place, reported unsynced.
        (void)output.value().close();
        (void)removeFile(temporaryPath);
    }
    return result;
}

// Appends chunk1 .. chunkN to output, each proven by its digest where the
// set has digests; the whole is proven by finish.
std::optional<SpliceOutcome> SpliceRunner::rebuild(const Descriptor& descriptor, BinaryFile& output)
{
    for (std::int64_t i = 1; i <= descriptor.chunkCount; ++i) {
        if (const auto stopped = copyChunk(descriptor, i, output))
            return stopped;
        if (!m_host.continueAfterChunk())
            return SpliceOutcome::Cancelled;
    }
    return std::nullopt;
}

std::optional<SpliceOutcome> SpliceRunner::copyChunk(const Descriptor& descriptor, std::int64_t i,
                                                     BinaryFile& output)
{
    const std::int64_t n = descriptor.chunkCount;
    OpenedChunk opened = openChunk(m_directory, *m_names, descriptor, i);
    switch (opened.fault) {
    case ChunkFault::Missing:
        m_host.chunkMissing(i, n, opened.error);
        return SpliceOutcome::ChunkMissing;
    case ChunkFault::Damaged:
        m_host.chunkDamaged(i, n, opened.error);
        return SpliceOutcome::ChunkDamaged;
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
    std::int64_t count = expectedChunkLength(descriptor, i);
    // A set with digests is read through the digest: one pass proves each
    // chunk before the next one, and nothing is put in place unproven.
    m_chunkDigest.reset();
    const auto takeDigests = [this](std::span<const std::byte> bytes) {
        m_wholeDigest.update(bytes);
        m_chunkDigest.update(bytes);
    };
    Status copied = descriptor.digests ? output.copyFrom(chunk, count, takeDigests)
                                       : output.copyFrom(chunk, count);
    if (!copied) {
        if (copied.error().side == FailedSide::Write) {
            m_host.writeFailed(copied.error());
            return SpliceOutcome::WriteFailed;
        }
        m_host.chunkMissing(i, n, copied.error());
        return SpliceOutcome::ChunkMissing;
    }
    if (output.position() - m_handedToDisk >= kEarlyWritebackBytes) {
        output.startWriteback();
        m_handedToDisk = output.position();
    }
    m_host.chunkCopied(output.position());
    if (Status closed = chunk.close(); !closed) {
        m_host.chunkMissing(i, n, closed.error());
        return SpliceOutcome::ChunkMissing;
    }
    if (descriptor.digests &&
        m_chunkDigest.digest() != descriptor.digests->chunks[static_cast<std::size_t>(i - 1)]) {
        m_host.chunkDamaged(i, n, contentMismatch(opened.path));
        return SpliceOutcome::ChunkDamaged;
    }
    return std::nullopt;
}

// Proves the rebuild by its length and digest, puts it on the disk and in
// the output's place, and only then says so.
SpliceOutcome SpliceRunner::finish(const Descriptor& descriptor, BinaryFile& output,
                                   const std::string& outputPath)
{
    const auto length = output.currentLength();
    const bool digestHolds =
        !descriptor.digests || m_wholeDigest.digest() == descriptor.digests->whole;
    if (!length || length.value() != descriptor.length || !digestHolds) {
        m_host.verificationFailed(descriptor);
        return SpliceOutcome::VerificationFailed;
    }
    Status done = output.sync();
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
