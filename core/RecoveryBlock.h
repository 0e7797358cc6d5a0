#pragma once

#include "core/Error.h"
#include "core/FileOps.h"
#include "core/RecoveryLayout.h"

#include <cstdint>
#include <optional>

// The descriptor's recovery block, in the records after the chunk-digest
// table (readers that do not know it stop before it):
//   bytes 0-7    marker "QVRLRCV\0"
//   bytes 8-9    version (u16), 10-11 code (u16, 1: GF(2^8) Cauchy)
//   bytes 12-15  G, the groups (u32); 16-19 M, the recovery chunks (u32)
//   bytes 20-23  zero; 24-31 S, the length of every recovery chunk (u64)
//   then         G shares, one byte each, group 1 first
//   then         M digests of 16 bytes, recovery1 first
// Little-endian, packed, the last record filled with zero bytes.
namespace quarvel::core {

// The first record of the block in a set of chunkCount chunks.
int recoveryBlockRecord(std::int64_t chunkCount);
// The block's bytes, before the zero fill.
std::int64_t recoveryBlockLength(const RecoveryLayout& layout);

Status writeRecoveryBlock(RecordFile& file, const RecoveryChunks& recovery);

// The block of a finished set of chunkCount chunks of sliceSize bytes;
// nothing when the file ends with the digest table. Invalid when anything
// follows that is not a sound block for this set: an unknown marker,
// version or code, counts that disagree, a layout no writer makes, a block
// cut short.
Result<std::optional<RecoveryChunks>> readRecoveryBlock(RecordFile& file, std::int64_t chunkCount,
                                                        std::int64_t sliceSize);

} // namespace quarvel::core
