#pragma once

#include "core/ChunkSet.h"
#include "core/ContentDigest.h"
#include "core/Error.h"
#include "core/FileOps.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

// How every reader of a set (the splice, the check of a set) takes a chunk.
namespace quarvel::core {

enum class ChunkFault
{
    None,
    Missing, // not there, not a regular file, or unreadable
    Damaged  // there, but of another length or content than the set says
};

struct OpenedChunk
{
    std::optional<BinaryFile> file; // set when fault is None
    ChunkFault fault = ChunkFault::None;
    Error error;      // why, when fault is not None
    std::string path; // where the chunk was looked for
};

// The file of a set at path as every reader takes one, and every sender
// too: the file itself, never a link's target; a regular file, opened
// without waiting; of exactly length bytes where the set gives it one,
// checked before a byte is read.
OpenedChunk openSetFile(const std::string& path, std::optional<std::int64_t> length);

// The descriptor of the set in directory, read and checked as rebuildable.
// NotFound when the folder holds no ordinary file of that name; Invalid (or
// the system's error) when it cannot be used.
Result<Descriptor> readSetDescriptor(const std::string& directory, const NameIndex& names);

// Chunk number (1 to N) of the set described by descriptor in directory:
// the writer's spelling, else one that differs in case, opened as
// openSetFile opens it.
OpenedChunk openChunk(const std::string& directory, const NameIndex& names,
                      const Descriptor& descriptor, std::int64_t number);
// Where openChunk looks for chunk number: under the name the folder uses for
// it, else under its own.
std::string chunkPath(const std::string& directory, const NameIndex& names, std::int64_t number);

// The error of a chunk whose content is not what its digest says.
Error contentMismatch(const std::string& chunkPath);

// Reads file from its position to its end through buffer into digest and,
// when given, whole; a read failure is the file's. A stop asked for ends the
// reading at the next block, as Cancelled.
Status readIntoDigests(BinaryFile& file, std::span<std::byte> buffer, ContentDigest& digest,
                       ContentDigest* whole, const std::stop_token& stop = {});

} // namespace quarvel::core
