#include "core/SlicePlan.h"

#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/WindowsNames.h"

#include <filesystem>

namespace quarvel::core {

namespace fs = std::filesystem;

namespace {

// The directory that holds path: "." for a bare name.
std::string parentOf(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

bool sameDirectory(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // A directory that does not exist yet cannot hold the source.
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace

std::variant<SlicePlan, PlanProblem> makeSlicePlan(const std::string& sourcePath,
                                                   const std::string& workDir,
                                                   std::int64_t sliceSize,
                                                   const std::string& setName)
{
    if (sourcePath.empty())
        return PlanProblem::NoSource;
    const std::string typedName = fs::path(sourcePath).filename().string();
    const std::string parent = parentOf(sourcePath);
    std::string storedName = findNameIgnoringCase(parent, typedName);
    if (storedName.empty())
        storedName = typedName;
    if (typedName.empty() || storedName.starts_with('.') || !isOrdinaryFile(sourcePath))
        return PlanProblem::SourceMissing;
    const auto length = fileLength(sourcePath);
    if (!length)
        return PlanProblem::SourceMissing;

    SlicePlan plan;
    plan.sourcePath = sourcePath;
    plan.sourceName = setName.empty() ? storedName : setName;
    plan.workDir = trimTrailingSeparator(workDir);
    plan.length = length.value();
    plan.sliceSize = sliceSize;

    if (sliceSize <= 0)
        return PlanProblem::SizeNotPositive;
    if (sliceSize > plan.length)
        return PlanProblem::SizeTooLarge;
    plan.fullChunks = plan.length / sliceSize;
    plan.remainder = plan.length % sliceSize;
    plan.chunkCount = plan.fullChunks + 1;
    if (plan.chunkCount > kMaxWritableChunks)
        return PlanProblem::TooManyChunks;
    if (encodeRecordName(plan.sourceName).size() > RecordFile::kMaxStringLength)
        return PlanProblem::NameTooLong;
    if (brokenNameRule(plan.sourceName))
        return PlanProblem::NameNotAllowed;
    if (brokenWindowsNameRule(plan.sourceName))
        return PlanProblem::NameNotOnWindows;
    // A link is judged by the file it leads to, which the purge would delete.
    std::error_code ec;
    const fs::path real = fs::canonical(sourcePath, ec);
    if (sameDirectory(parent, plan.workDir) ||
        (!ec && sameDirectory(real.parent_path().string(), plan.workDir)))
        return PlanProblem::SourceInWorkDir;
    return plan;
}

std::string trimTrailingSeparator(const std::string& directory)
{
    if (directory.size() > 1 && directory.ends_with('/'))
        return directory.substr(0, directory.size() - 1);
    return directory;
}

} // namespace quarvel::core
