#pragma once

#include "core/ChunkSet.h"
#include "core/Error.h"
#include "core/SetRepair.h"

#include <cstdint>
#include <string>

namespace quarvel::core {

enum class SpliceOutcome
{
    NoDescriptor,
    DescriptorRefused,
    Declined,
    Cancelled,
    ChunkMissing, // a chunk could not be found or read
    ChunkDamaged, // a chunk is not what the set says it is
    WriteFailed,  // the output could not be created, written or put in place,
                  // or the run's own work failed (memory ran out)
    Verified,
    VerificationFailed,
};

// The host of a splice run: the main window, Mendrel, the command line or a
// test. Texts, titles and what a cancel does are its policy. A host
// overrides only the notifications it uses.
class SpliceHost
{
public:
    virtual ~SpliceHost() = default;

    virtual void descriptorMissing() = 0;
    virtual void descriptorRefused(const Error& error) = 0;
    virtual bool confirmSplice(const Descriptor& /*descriptor*/) { return true; }
    virtual void rebuildStarted(const Descriptor& /*descriptor*/) {}
    virtual void chunkStarted(std::int64_t /*chunk*/, std::int64_t /*chunkCount*/) {}
    // Before a chunk is copied; false stops the run.
    virtual bool yieldBeforeCopy() { return true; }
    virtual void chunkCopied(std::int64_t /*outputLength*/) {}
    // After a chunk is copied and closed; false stops the run.
    virtual bool continueAfterChunk() { return true; }
    virtual void chunkMissing(std::int64_t chunk, std::int64_t chunkCount, const Error& error) = 0;
    // The chunk is there but not what the set says: "Chunk 4 of 7 is damaged".
    virtual void chunkDamaged(std::int64_t chunk, std::int64_t chunkCount, const Error& error) = 0;
    // While lost chunks are rebuilt from the recovery chunks, between reads
    // and between windows of the code; false stops the run, and every
    // hidden file it made is removed.
    virtual bool repairProgress(const RepairProgress& /*progress*/) { return true; }
    // count lost chunks were rebuilt from the recovery chunks; the copy
    // starts again with them in place ("3 chunks were rebuilt from the
    // recovery chunks" belongs to the final message).
    virtual void chunksRebuilt(std::int64_t /*count*/) {}
    virtual void writeFailed(const Error& error) = 0;
    virtual void verified(const Descriptor& descriptor) = 0;
    virtual void verificationFailed(const Descriptor& descriptor) = 0;
};

struct SpliceResult
{
    SpliceOutcome outcome = SpliceOutcome::NoDescriptor;
    std::string outputPath; // empty until the descriptor has been read
};

// Rebuilds the file named by directory's descriptor from chunk1 .. chunkN
// (the writer's spelling first, else matched without regard to case) into
// that directory. The rebuild goes into a new hidden file beside the output;
// each chunk must be a regular file of the length (and, where the set
// carries digests, the content) the set gives it; where it is not, and the
// set's recovery chunks suffice, the lost chunks are rebuilt from them into
// hidden files that are removed at the end (the set itself is left as it
// is). When they do not suffice, the chunk's report says how many more
// would be needed. Only a rebuild proven so
// and synced replaces the output's name; any other end removes the
// temporary file and leaves an existing file of that name untouched, except
// a failed sync of the folder after the rename, where the proven rebuild
// stands in its place. Every file is closed on return.
SpliceResult runSplice(const std::string& directory, SpliceHost& host);

} // namespace quarvel::core
