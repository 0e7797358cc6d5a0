#include "SpliceRun.h"

#include "FileOps.h"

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
        const std::string path =
            joinPath(directory, "." + name + ".part" + std::to_string(attempt));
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
    SpliceOutcome rebuild(const Descriptor& descriptor, BinaryFile& output);
    SpliceOutcome copyChunk(const Descriptor& descriptor, std::int64_t chunk, BinaryFile& output);
    SpliceOutcome finish(const Descriptor& descriptor, BinaryFile& output,
                         const std::string& outputPath);

    const std::string& m_directory;
    SpliceHost& m_host;
    std::optional<NameIndex> m_names;
};

std::optional<Descriptor> SpliceRunner::readCheckedDescriptor(SpliceOutcome& refusal)
{
    auto names = NameIndex::of(m_directory);
    const std::string descriptorName = names ? names.value().find(kDescriptorName) : "";
    const std::string descriptorPath = joinPath(m_directory, descriptorName);
    if (descriptorName.empty() || !isOrdinaryFile(descriptorPath)) {
        m_host.descriptorMissing();
        refusal = SpliceOutcome::NoDescriptor;
        return std::nullopt;
    }
    m_names.emplace(std::move(names.value()));
    auto read = readDescriptor(descriptorPath);
    if (read) {
        if (Status rebuildable = checkRebuildable(read.value(), descriptorPath); !rebuildable)
            read = rebuildable.error();
    }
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
    if (!m_host.confirmSplice(*descriptor)) {
        result.outcome = SpliceOutcome::Declined;
        return result;
    }
    m_host.rebuildStarted(*descriptor);
    auto output = createTemporaryBeside(m_directory, descriptor->name);
    if (!output) {
        m_host.writeFailed(output.error());
        result.outcome = SpliceOutcome::WriteFailed;
        return result;
    }
    const std::string temporaryPath = output.value().path();
    result.outcome = rebuild(*descriptor, output.value());
    if (result.outcome == SpliceOutcome::Verified)
        result.outcome = finish(*descriptor, output.value(), result.outputPath);
    if (result.outcome != SpliceOutcome::Verified) {
        // Only the temporary file is this run's; a file of the output's name
        // is untouched whatever happened.
        (void)output.value().close();
        (void)removeFile(temporaryPath);
    }
    return result;
}

// Appends chunk1 .. chunkN to output; Verified stands for "all copied".
SpliceOutcome SpliceRunner::rebuild(const Descriptor& descriptor, BinaryFile& output)
{
    for (std::int64_t i = 1; i <= descriptor.chunkCount; ++i) {
        if (const SpliceOutcome copied = copyChunk(descriptor, i, output);
            copied != SpliceOutcome::Verified)
            return copied;
        if (!m_host.continueAfterChunk())
            return SpliceOutcome::Cancelled;
    }
    return SpliceOutcome::Verified;
}

SpliceOutcome SpliceRunner::copyChunk(const Descriptor& descriptor, std::int64_t i,
                                      BinaryFile& output)
{
    const std::int64_t n = descriptor.chunkCount;
    const std::string wanted = chunkName(static_cast<int>(i));
    const std::string stored = m_names->find(wanted);
    const std::string chunkPath = joinPath(m_directory, stored.empty() ? wanted : stored);
    auto chunk = BinaryFile::openForReading(chunkPath);
    auto length = chunk ? chunk.value().currentLength() : Result<std::int64_t>(chunk.error());
    if (!length) {
        m_host.chunkMissing(i, n, length.error());
        return SpliceOutcome::ChunkMissing;
    }
    // Checked before a byte is copied: an overlong chunk would fill the disk
    // before the output's length could say anything.
    const std::int64_t expected = expectedChunkLength(descriptor, i);
    if (length.value() != expected) {
        m_host.chunkDamaged(i, n,
                            Error::invalid(chunkPath, "it holds " + std::to_string(length.value()) +
                                                          " bytes where the set needs " +
                                                          std::to_string(expected)));
        return SpliceOutcome::ChunkDamaged;
    }
    m_host.chunkStarted(i, n);
    if (!m_host.yieldBeforeCopy())
        return SpliceOutcome::Cancelled;
    std::int64_t count = expected;
    if (Status copied = output.copyFrom(chunk.value(), count); !copied) {
        if (copied.error().side == FailedSide::Write) {
            m_host.writeFailed(copied.error());
            return SpliceOutcome::WriteFailed;
        }
        m_host.chunkMissing(i, n, copied.error());
        return SpliceOutcome::ChunkMissing;
    }
    m_host.chunkCopied(output.position());
    if (Status closed = chunk.value().close(); !closed) {
        m_host.chunkMissing(i, n, closed.error());
        return SpliceOutcome::ChunkMissing;
    }
    return SpliceOutcome::Verified;
}

// Proves the rebuild by its length, puts it on the disk and in the output's
// place, and only then says so.
SpliceOutcome SpliceRunner::finish(const Descriptor& descriptor, BinaryFile& output,
                                   const std::string& outputPath)
{
    const auto length = output.currentLength();
    if (!length || length.value() != descriptor.length) {
        m_host.verificationFailed(descriptor);
        return SpliceOutcome::VerificationFailed;
    }
    Status done = output.sync();
    if (done)
        done = output.close();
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
