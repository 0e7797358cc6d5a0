#pragma once

#include "cli/ProgressLine.h"
#include "core/SliceRun.h"
#include "settings/TrashRoute.h"

#include <optional>

namespace quarvel::cli {

// The slice host of the command line: no cancel (Ctrl-C ends the process),
// no retry after a full disk, the purge question asked on a terminal only.
class ConsoleSliceHost : public core::SliceHost
{
public:
    // assumeYes: --yes was given, so the working directory may be purged.
    explicit ConsoleSliceHost(bool assumeYes) : m_assumeYes(assumeYes) {}

    bool confirmPurge(const std::string& workDir, std::size_t fileCount) override;
    core::Status discard(const std::string& path) override;
    void showProgress(const core::SliceProgress& progress) override;
    void reportFailure(core::SliceFailure, const core::Error& error) override;
    // On a terminal, the last line says where the set is.
    void finished(const core::SlicePlan& plan) override;

protected:
    ProgressLine& progress() { return m_progress; }

private:
    bool m_assumeYes;
    std::optional<settings::TrashRoute> m_trash; // chosen with the purge question

    ProgressLine m_progress;
};

} // namespace quarvel::cli
