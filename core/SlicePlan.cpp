#include "core/SlicePlan.h"

#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/WindowsNames.h"
#include "core/platform/Platform.h"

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

// A directory that does not exist yet cannot hold the source.
bool sameDirectory(const std::string& a, const std::string& b)
{
    const auto first = identityOf(a);
    const auto second = identityOf(b);
    return first && second && first.value() == second.value();
}

// Whether sourcePath is a link to one of directory's entries, which the
// purge would delete. (Another name of the source in directory, a hard link,
// is the run's to refuse: it lists the folder anyway.)
bool linksIntoDirectory(const std::string& sourcePath, const std::string& directory)
{
    const auto itself = platform::statusOf(sourcePath, false);
    if (!itself || itself.value().type == platform::FileType::Regular)
        return false;
    const auto source = identityOf(sourcePath);
    const auto names = listNames(directory);
    if (!source || !names)
        return false;
    for (const std::string& name : names.value()) {
        const auto entry = identityOf(joinPath(directory, name));
        if (entry && entry.value() == source.value())
            return true;
    }
    return false;
}

} // namespace

std::variant<SlicePlan, PlanRefusal> makeSlicePlan(const std::string& sourcePath,
                                                   const std::string& workDir,
                                                   std::int64_t sliceSize,
                                                   const std::string& setName)
{
    if (sourcePath.empty())
        return PlanRefusal{PlanProblem::NoSource};
    const std::string typedName = fs::path(sourcePath).filename().string();
    const std::string parent = parentOf(sourcePath);
    std::string storedName = findNameIgnoringCase(parent, typedName);
    if (storedName.empty())
        storedName = typedName;
    if (typedName.empty() || storedName.starts_with('.') || !isOrdinaryFile(sourcePath))
        return PlanRefusal{PlanProblem::SourceMissing};
    const auto length = fileLength(sourcePath);
    if (!length)
        return PlanRefusal{PlanProblem::SourceMissing};

    SlicePlan plan;
    plan.sourcePath = sourcePath;
    plan.sourceName = setName.empty() ? storedName : setName;
    plan.workDir = trimTrailingSeparator(workDir);
    plan.length = length.value();
    plan.sliceSize = sliceSize;

    const auto refused = [&plan](PlanProblem problem) {
        return PlanRefusal{problem, plan.length, 0, 0};
    };
    if (sliceSize <= 0)
        return refused(PlanProblem::SizeNotPositive);
    if (sliceSize > plan.length)
        return refused(PlanProblem::SizeTooLarge);
    plan.fullChunks = plan.length / sliceSize;
    plan.remainder = plan.length % sliceSize;
    plan.chunkCount = plan.fullChunks + 1;
    if (plan.chunkCount > kMaxWritableChunks)
        return PlanRefusal{PlanProblem::TooManyChunks, plan.length, plan.chunkCount,
                           kMaxWritableChunks};
    if (encodeRecordName(plan.sourceName).size() > RecordFile::kMaxStringLength)
        return refused(PlanProblem::NameTooLong);
    if (brokenWrittenNameRule(plan.sourceName))
        return refused(PlanProblem::NameNotAllowed);
    if (brokenWindowsNameRule(plan.sourceName))
        return refused(PlanProblem::NameNotOnWindows);
    // A link is judged by the file it leads to, which the purge would delete.
    if (sameDirectory(parent, plan.workDir) || linksIntoDirectory(sourcePath, plan.workDir))
        return refused(PlanProblem::SourceInWorkDir);
    return plan;
}

std::string trimTrailingSeparator(const std::string& directory)
{
    if (directory.size() > 1 && directory.ends_with('/'))
        return directory.substr(0, directory.size() - 1);
    return directory;
}

} // namespace quarvel::core
