#pragma once

#include "cli/ProgressLine.h"
#include "core/SpliceRun.h"

#include <string>

namespace quarvel::cli {

// The splice host of the command line: it never asks, shows the chunk
// counter and the steps of a rebuild from the recovery chunks on a
// terminal, and reports every failure on standard error.
class ConsoleSpliceHost : public core::SpliceHost
{
public:
    explicit ConsoleSpliceHost(std::string directory) : m_directory(std::move(directory)) {}

    void descriptorMissing() override;
    void descriptorRefused(const core::Error& error) override;
    void chunkStarted(std::int64_t chunk, std::int64_t chunkCount) override;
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
    std::string m_directory;
    ProgressLine m_progress;
    std::int64_t m_rebuilt = 0;
};

} // namespace quarvel::cli
