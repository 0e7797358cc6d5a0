/*
 * Finds, opens and hashes the files of a chunk set. A wanted name goes through a NameIndex to the
 * spelling the folder uses, the resulting path is opened as the file itself, and its length is
 * compared before any bytes are handed on. Opening a chunk reports trouble inside OpenedChunk,
 * while reading the descriptor or the bytes reports it as a Result or Status. Callers take the
 * descriptor from readSetDescriptor first, since the lengths openChunk demands hold only for one
 * that passed checkRebuildable.
 */
#include "core/ChunkReader.h"

#include <vector>

namespace quarvel::core {

Result<Descriptor> readSetDescriptor(const std::string& directory, const NameIndex& names)
{
    // An empty answer means the folder's listing lacks the name; the path then falls back to the
    // plain name so that the error can still say where it looked.
    const std::string stored = names.find(kDescriptorName);
    const std::string path = joinPath(directory, stored.empty() ? kDescriptorName : stored);
    if (stored.empty() || !isOrdinaryFile(path))
        return Error{ErrorKind::NotFound, path, "no chunk set is described here"};
    auto read = readDescriptor(path);
    if (read) {
        if (Status rebuildable = checkRebuildable(read.value(), path); !rebuildable)
            return rebuildable.error();
    }
    return read;
}

OpenedChunk openSetFile(const std::string& path, std::optional<std::int64_t> length)
{
    OpenedChunk opened;
    opened.path = path;
    // A link could lead anywhere, a private key included: a file of the set
    // lies in the set's folder itself.
    auto file = BinaryFile::openItself(path);
    if (!file && file.error().kind == ErrorKind::Invalid)
        file = Error{ErrorKind::Invalid, path, file.error().reason + "; not a file of this set",
                     FailedSide::Read};
    // A failed open is passed on as a failed length, so both end in the one Missing branch below.
    auto found = file ? file.value().lengthAtOpen() : Result<std::int64_t>(file.error());
    if (!found) {
        opened.fault = ChunkFault::Missing;
        opened.error = found.error();
        return opened;
    }
    // Checked before a byte is read: an overlong chunk would fill the disk
    // before a length at the end could say anything.
    if (length && found.value() != *length) {
        opened.fault = ChunkFault::Damaged;
        opened.error =
            Error::invalid(path, "it holds " + std::to_string(found.value()) +
                                     " bytes where the set needs " + std::to_string(*length));
        return opened;
    }
    // Moved in last, so a file is present only while fault is still None.
    opened.file.emplace(std::move(file.value()));
    return opened;
}

OpenedChunk openChunk(const std::string& directory, const NameIndex& names,
                      const Descriptor& descriptor, std::int64_t number)
{
    return openSetFile(chunkPath(directory, names, number),
                       expectedChunkLength(descriptor, number));
}

std::string chunkPath(const std::string& directory, const NameIndex& names, std::int64_t number)
{
    const std::string wanted = chunkName(static_cast<int>(number));
    const std::string stored = names.find(wanted);
    return joinPath(directory, stored.empty() ? wanted : stored);
}

Error contentMismatch(const std::string& chunkPath)
{
    return Error::invalid(chunkPath, "its content is not what the set's digest says: another "
                                     "file or a damaged copy");
}

Status readIntoDigests(BinaryFile& file, std::span<std::byte> buffer, ContentDigest& digest,
                       ContentDigest* whole, const std::stop_token& stop)
{
    // The buffer must not be empty, or no read would count as short. A file of exactly two buffers
    // takes a third read, of 0 bytes, to find its end.
    for (;;) {
        if (stop.stop_requested())
            return Error::cancelled("the check was cancelled");
        auto got = file.read(buffer);
        if (!got)
            return got.error();
        const auto bytes = buffer.first(got.value());
        digest.update(bytes);
        if (whole != nullptr)
            whole->update(bytes);
        if (bytes.size() < buffer.size())
            return {}; // a short read is the end, and a chunk costs one read less
    }
}

} // namespace quarvel::core
