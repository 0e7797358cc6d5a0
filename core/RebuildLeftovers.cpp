#include "core/RebuildLeftovers.h"

#include "core/FileOps.h"
#include "core/platform/Platform.h"

#include <algorithm>

namespace quarvel::core {

namespace {

constexpr std::string_view kPartMarker = ".part";

// ".NAME.partN" with N in decimal; NAME is name, or any when name is empty.
bool isTemporaryNameOf(const std::string& candidate, const std::string& name)
{
    const std::size_t marker = candidate.rfind(kPartMarker);
    if (!candidate.starts_with('.') || marker == std::string::npos || marker < 2)
        return false;
    const std::string_view number = std::string_view(candidate).substr(marker + kPartMarker.size());
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return name.empty() || candidate.substr(1, marker - 1) == name;
}

} // namespace

std::string rebuildTemporaryName(const std::string& name, int attempt)
{
    return "." + name + std::string(kPartMarker) + std::to_string(attempt);
}

// How many names a rebuild tries before giving up: each is taken only when
// nothing of that name exists.
constexpr int kTemporaryNameAttempts = 1000;

Result<BinaryFile> createRebuildTemporary(const std::string& directory, const std::string& name)
{
    Error last = Error::invalid(directory, "no free temporary name");
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string path = joinPath(directory, rebuildTemporaryName(name, attempt));
        auto file = BinaryFile::createNew(path);
        if (file || file.error().kind != ErrorKind::Exists)
            return file;
        last = file.error();
    }
    return last;
}

Result<std::vector<std::string>> findRebuildLeftovers(const std::string& directory,
                                                      const std::string& name)
{
    auto names = listNames(directory);
    if (!names)
        return names.error();
    std::vector<std::string> leftovers;
    for (const std::string& candidate : names.value()) {
        if (!isTemporaryNameOf(candidate, name))
            continue;
        const auto status = platform::statusOf(joinPath(directory, candidate), false);
        if (status && status.value().type == platform::FileType::Regular &&
            status.value().ownedByUser)
            leftovers.push_back(candidate);
    }
    return leftovers;
}

Status removeRebuildLeftovers(const std::string& directory, const std::string& name)
{
    auto leftovers = findRebuildLeftovers(directory, name);
    if (!leftovers)
        return leftovers.error();
    for (const std::string& leftover : leftovers.value()) {
        if (Status removed = removeFile(joinPath(directory, leftover));
            !removed && removed.error().kind != ErrorKind::NotFound)
            return removed;
    }
    return {};
}

} // namespace quarvel::core
