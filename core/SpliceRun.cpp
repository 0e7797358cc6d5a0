#include "SpliceRun.h"

#include "FileOps.h"
#include "TextCase.h"

namespace quarvel::core {

namespace {

// An output named like a file of the set would overwrite the set while it is
// being read.
bool clashesWithSet(const Descriptor& descriptor)
{
    if (equalIgnoringAsciiCase(descriptor.name, kDescriptorName))
        return true;
    for (std::int32_t i = 1; i <= descriptor.chunkCount; ++i) {
        if (equalIgnoringAsciiCase(descriptor.name, chunkName(i)))
            return true;
    }
    return false;
}

class SpliceRunner
{
public:
    SpliceRunner(const std::string& directory, SpliceHost& host)
        : m_directory(directory), m_host(host)
    {}

    SpliceResult run();

private:
    SpliceOutcome rebuild(const Descriptor& descriptor, BinaryFile& output);

    const std::string& m_directory;
    SpliceHost& m_host;
};

SpliceResult SpliceRunner::run()
{
    SpliceResult result;
    const std::string descriptorName = findNameIgnoringCase(m_directory, "Slice.dat");
    const std::string descriptorPath = joinPath(m_directory, descriptorName);
    if (descriptorName.empty() || !isOrdinaryFile(descriptorPath)) {
        m_host.descriptorMissing();
        result.outcome = SpliceOutcome::NoDescriptor;
        return result;
    }
    auto read = readDescriptor(descriptorPath);
    if (read && clashesWithSet(read.value()))
        read = Error::invalid(descriptorPath, "the original file name \"" + read.value().name +
                                                  "\" is the name of a file of the chunk set");
    if (!read) {
        m_host.descriptorRefused(read.error());
        result.outcome = SpliceOutcome::DescriptorRefused;
        return result;
    }
    const Descriptor& descriptor = read.value();
    result.outputPath = joinPath(m_directory, descriptor.name);
    if (!m_host.confirmSplice(descriptor)) {
        result.outcome = SpliceOutcome::Declined;
        return result;
    }
    m_host.rebuildStarted(descriptor);
    auto output = BinaryFile::openForUpdate(result.outputPath);
    if (!output) {
        m_host.writeFailed(output.error());
        result.outcome = SpliceOutcome::WriteFailed;
        return result;
    }
    result.outcome = rebuild(descriptor, output.value());
    if (result.outcome != SpliceOutcome::Verified)
        return result;
    if (Status closed = output.value().close(); !closed) {
        m_host.writeFailed(closed.error());
        result.outcome = SpliceOutcome::WriteFailed;
        return result;
    }
    const auto length = fileLength(result.outputPath);
    if (length && length.value() == descriptor.length) {
        m_host.verified(descriptor);
    } else {
        m_host.verificationFailed(descriptor);
        result.outcome = SpliceOutcome::VerificationFailed;
    }
    return result;
}

// Appends Chunk1 .. ChunkN to output; Verified stands for "all copied".
SpliceOutcome SpliceRunner::rebuild(const Descriptor& descriptor, BinaryFile& output)
{
    const std::int64_t n = descriptor.chunkCount;
    for (std::int64_t i = 1; i <= n; ++i) {
        const std::string chunkPath = pathIgnoringCase(m_directory, "Chunk" + std::to_string(i));
        auto chunk = BinaryFile::openForReading(chunkPath);
        auto length = chunk ? chunk.value().currentLength() : Result<std::int64_t>(chunk.error());
        if (!length) {
            m_host.chunkMissing(i, n, length.error());
            return SpliceOutcome::ChunkMissing;
        }
        m_host.chunkStarted(i, n);
        if (!m_host.yieldBeforeCopy())
            return SpliceOutcome::Cancelled;
        std::int64_t count = length.value();
        if (Status copied = output.copyFrom(chunk.value(), count); !copied) {
            if (copied.error().path == output.path()) {
                m_host.writeFailed(copied.error());
                return SpliceOutcome::WriteFailed;
            }
            m_host.chunkMissing(i, n, copied.error());
            return SpliceOutcome::ChunkMissing;
        }
        const auto written = output.currentLength();
        if (!written) {
            m_host.writeFailed(written.error());
            return SpliceOutcome::WriteFailed;
        }
        m_host.chunkCopied(written.value());
        if (Status closed = chunk.value().close(); !closed) {
            m_host.chunkMissing(i, n, closed.error());
            return SpliceOutcome::ChunkMissing;
        }
        if (!m_host.continueAfterChunk())
            return SpliceOutcome::Cancelled;
    }
    return SpliceOutcome::Verified;
}

} // namespace

SpliceResult runSplice(const std::string& directory, SpliceHost& host)
{
    return SpliceRunner(directory, host).run();
}

} // namespace quarvel::core
