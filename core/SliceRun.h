#pragma once

#include "core/Error.h"
#include "core/FileOps.h"
#include "core/HeldRecovery.h"
#include "core/KitChoice.h"
#include "core/RecoveryWriter.h"
#include "core/SlicePlan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::core {

// What the display shows: overall bytes, bytes of the current chunk and the
// chunk counter "chunk of chunkCount"; once the chunks are written, the
// recovery counter "Recovery recovery of recoveryCount" (recovery > 0).
struct SliceProgress
{
    std::int64_t totalMax = 0;
    std::int64_t totalValue = 0;
    std::int64_t chunkMax = 0;
    std::int64_t chunkValue = 0;
    std::int64_t chunk = 0;
    std::int64_t chunkCount = 0;
    std::int64_t recovery = 0;
    std::int64_t recoveryCount = 0;
};

enum class SliceFailure
{
    FileNotFound,  // error.path names it; the run ends (or goes on, see runSlice)
    OverBuffering, // a chunk file already held more than one chunk
    DiskFull,      // reported after the host declined to retry
    Delivery,      // a chunkWritten or setWritten hook failed; error is its own
    Other,         // error says what failed
};

enum class SliceOutcome
{
    Finished,
    PurgeDeclined,
    Cancelled,
    Failed
};

// The host of a slice run: the main window, the command line, or a test. It
// owns every question, the display, the event loop and the cancel request.
// A host overrides only the notifications it uses.
class SliceHost
{
public:
    virtual ~SliceHost() = default;

    // The working directory holds fileCount files to purge (its ordinary
    // files and what killed rebuilds left); true allows purging them.
    virtual bool confirmPurge(const std::string& workDir, std::size_t fileCount) = 0;
    // Takes one purged file away; a host with a trash moves it there.
    virtual Status discard(const std::string& path) { return removeFile(path); }
    // The descriptor is open: the request may be remembered now, so that it
    // survives a cancelled or failed run.
    virtual void requestStarted(const SlicePlan& /*plan*/) {}
    virtual void showProgress(const SliceProgress& /*progress*/) {}
    // Called once per chunk, so that the window can repaint and take clicks.
    virtual void yield() {}
    // Returns the cancel request and clears it.
    virtual bool takeCancelRequest() { return false; }
    virtual bool confirmCancel() { return false; }
    // A write failed on a full disk; true repeats that very write.
    virtual bool retryAfterDiskFull(const Error& /*error*/) { return false; }
    virtual void reportFailure(SliceFailure failure, const Error& error) = 0;
    // A chunk file is complete and closed (the mail stage sends it here). A
    // failure ends the run by the run's failure rule: reported as Delivery,
    // nothing more is written.
    virtual Status chunkWritten(const std::string& /*chunkPath*/, std::int64_t /*chunk*/,
                                std::int64_t /*chunkCount*/)
    {
        return {};
    }
    // The descriptor is complete and closed; a failure ends the run as above.
    virtual Status setWritten(const SlicePlan& /*plan*/) { return {}; }
    // Mendrel has been placed beside the set; the host says "Finished".
    virtual void finished(const SlicePlan& plan) = 0;
};

// The kit programs a run copies beside the set: those kit names, taken from
// the folder of the unattended splicer at splicerPath, each when it exists
// then. Nothing when splicerPath is empty.
std::vector<std::string> kitPrograms(const std::string& splicerPath, KitChoice kit);

// Carries out a confirmed plan: prepares the working directory, writes the
// chunk set (chunks with the source's permission bits) with the
// descriptor's record 3 last, only while the source is as it was when
// opened, and copies the kit programs (kitPrograms) beside it. A missing source file
// ends the run; a file that vanished during the purge or the splicer copy is
// reported and the run goes on. Every file of the run is closed on return.
// The plan's recovery chunks are encoded by encoder (portableAccumulator
// when empty) and written after the last chunk and before the descriptor
// is complete: encoded while the chunks are copied when all of them fit
// heldRecoveryMemory, else read from the source on a thread of their own
// beside the copy.
SliceOutcome runSlice(const SlicePlan& plan, SliceHost& host, const std::string& splicerPath,
                      KitChoice kit = KitChoice::Both, const AccumulatorFactory& encoder = {},
                      std::int64_t heldRecoveryMemory = kHeldRecoveryMemory);

} // namespace quarvel::core
