#pragma once

#include "core/SpliceRun.h"

#include <functional>
#include <string>
#include <vector>

namespace quarvel::test {

// A splice host that answers from a script and records every call as a line
// ("started 2 of 13", "copied 2000", "missing 3 of 5", "Checking chunk 1 of
// 13", "Rebuilding 2 chunks: 50%", "verified", ...).
class ScriptedSpliceHost : public core::SpliceHost
{
public:
    bool confirmAnswer = true;
    // Answers for the chunk being copied; unset means "go on".
    std::function<bool(std::int64_t chunk)> beforeCopy;
    std::function<bool(std::int64_t chunk)> afterChunk;
    // Answers during a rebuild from the recovery chunks; unset means "go on".
    std::function<bool(const core::RepairProgress& progress)> duringRepair;

    std::vector<std::string> events;
    std::vector<core::Error> errors;

    void descriptorMissing() override;
    void descriptorRefused(const core::Error& error) override;
    bool confirmSplice(const core::Descriptor& descriptor) override;
    void rebuildStarted(const core::Descriptor& descriptor) override;
    void chunkStarted(std::int64_t chunk, std::int64_t chunkCount) override;
    bool yieldBeforeCopy() override;
    void chunkCopied(std::int64_t outputLength) override;
    bool continueAfterChunk() override;
    void chunkMissing(std::int64_t chunk, std::int64_t chunkCount,
                      const core::Error& error) override;
    void chunkDamaged(std::int64_t chunk, std::int64_t chunkCount,
                      const core::Error& error) override;
    bool repairProgress(const core::RepairProgress& progress) override;
    void chunksRebuilt(std::int64_t count) override;
    void writeFailed(const core::Error& error) override;
    void verified(const core::Descriptor& descriptor) override;
    void verificationFailed(const core::Descriptor& descriptor) override;

private:
    std::int64_t m_chunk = 0;
};

} // namespace quarvel::test
