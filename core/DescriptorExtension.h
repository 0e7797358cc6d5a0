#pragma once

#include "core/ChunkSet.h"
#include "core/Error.h"
#include "core/FileOps.h"

#include <cstdint>
#include <optional>

// The descriptor's extension, after the five records that every reader knows:
//   record 6   marker "QVRLEXT\0", version (u16), digest algorithm (u16),
//              4 zero bytes, then L, S, R and N as 64-bit values
//   record 7   the digest of the whole original (16 bytes)
//   record 8.. the digest of chunk 1, 2, ... N, 16 bytes each, packed
//   then       the recovery block of a set with recovery chunks
//              (RecoveryBlock.h)
// All numbers little-endian, digests in xxHash's canonical order, every
// record filled with zero bytes.
namespace quarvel::core {

inline constexpr int kExtensionRecord = 6;
inline constexpr int kWholeDigestRecord = 7;
inline constexpr int kChunkDigestsRecord = 8;

// The length of a finished set's descriptor, extension included: what a
// message that carries it must make room for before the set exists.
std::int64_t descriptorLength(std::int64_t chunkCount,
                              const std::optional<RecoveryLayout>& recovery = std::nullopt);

// Writes record 6 for header's L, S, R and N.
Status writeExtensionHeader(RecordFile& file, const Descriptor& header);
// Writes records 7 and on; digests.chunks holds one digest per chunk.
Status writeExtensionDigests(RecordFile& file, const SetDigests& digests,
                             const std::optional<RecoveryChunks>& recovery);

// Completes descriptor, read from records 1 to 5 with the 32-bit values, from
// the extension when file carries one: the 64-bit values (each must agree
// with its record: equal, or -1 where it does not fit) and, for a finished
// set, the digests and the recovery block. A file of exactly five records is left as they say; a
// longer one whose extension is cut short or of an unknown marker, version or
// algorithm is Invalid.
Status readExtension(RecordFile& file, Descriptor& descriptor);

} // namespace quarvel::core
