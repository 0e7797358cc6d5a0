#pragma once

#include "ChunkSet.h"
#include "Error.h"

#include <cstdint>
#include <string>

namespace quarvel::core {

enum class SpliceOutcome
{
    NoDescriptor,
    DescriptorRefused,
    Declined,
    Cancelled,
    ChunkMissing, // a chunk could not be found or read; the output is partial
    WriteFailed,  // the output could not be opened or written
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
    virtual void writeFailed(const Error& error) = 0;
    virtual void verified(const Descriptor& descriptor) = 0;
    virtual void verificationFailed(const Descriptor& descriptor) = 0;
};

struct SpliceResult
{
    SpliceOutcome outcome = SpliceOutcome::NoDescriptor;
    std::string outputPath; // empty until the descriptor has been read
};

// Rebuilds the file named by directory's descriptor from "Chunk1" .. "ChunkN"
// (names matched without regard to case) into that directory: the output is
// opened without truncation and written from its first byte, then verified by
// its length. Every file is closed on return; the host decides what happens
// to a partial output.
SpliceResult runSplice(const std::string& directory, SpliceHost& host);

} // namespace quarvel::core
