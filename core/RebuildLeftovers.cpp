/*
 * Creates a rebuild's temporary files, and finds and removes those left behind.
 * rebuildTemporaryName builds the names and temporaryOf takes them apart again, so a change to the
 * pattern must be made in both. Cleaning up narrows in steps: findTemporaryNames selects by
 * pattern, file type and owner, findSetLeftovers keeps the names that the descriptor accounts for,
 * and removeSetLeftovers deletes those.
 */
#include "core/RebuildLeftovers.h"

#include "core/FileOps.h"
#include "core/platform/Platform.h"

#include <algorithm>

namespace quarvel::core {

namespace {

constexpr std::string_view kPartMarker = ".part";

bool allDigits(std::string_view text)
{
    // all_of is true for empty text, so the first test is what rejects a name that ends in the
    // bare marker.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// NAME of ".NAME.partN" with N in decimal; empty for any other name.
std::string_view temporaryOf(std::string_view candidate)
{
    // Searches from the end because NAME may contain the marker itself: ".a.part1.part2" gives
    // "a.part1". A marker below 2 would leave NAME empty, as in "..part1".
    const std::size_t marker = candidate.rfind(kPartMarker);
    if (!candidate.starts_with('.') || marker == std::string_view::npos || marker < 2 ||
        !allDigits(candidate.substr(marker + kPartMarker.size())))
        return {};
    return candidate.substr(1, marker - 1);
}

bool isNumberedUpTo(std::string_view name, std::string_view prefix, std::int64_t last)
{
    // Numbers count from 1, so a last of 0 matches nothing; that is how a set without recovery
    // chunks claims no recovery temporaries.
    const std::int64_t number = numberInName(prefix, name);
    return number >= 1 && number <= last;
}

bool isTemporaryOfSet(std::string_view candidate, const Descriptor& descriptor)
{
    const std::string_view of = temporaryOf(candidate);
    const std::int64_t recoveryCount =
        descriptor.recovery ? descriptor.recovery->layout.recoveryCount() : 0;
    return !of.empty() &&
           (of == descriptor.name || isNumberedUpTo(of, kChunkPrefix, descriptor.chunkCount) ||
            isNumberedUpTo(of, kRecoveryPrefix, recoveryCount));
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
        // Only a name that is already taken leads to another attempt; success and every other
        // error end the search at once.
        if (file || file.error().kind != ErrorKind::Exists)
            return file;
        last = file.error();
    }
    return last;
}

Result<std::vector<std::string>> findTemporaryNames(const std::string& directory)
{
    auto names = listNames(directory);
    if (!names)
        return names.error();
    std::vector<std::string> temporaries;
    for (const std::string& candidate : names.value()) {
        if (temporaryOf(candidate).empty())
            continue;
        const auto status = platform::statusOf(joinPath(directory, candidate), false);
        // An entry whose status cannot be read is left out instead of failing the whole search.
        if (status && status.value().type == platform::FileType::Regular &&
            status.value().ownedByUser)
            temporaries.push_back(candidate);
    }
    return temporaries;
}

Result<std::vector<std::string>> findSetLeftovers(const std::string& directory,
                                                  const Descriptor& descriptor)
{
    auto temporaries = findTemporaryNames(directory);
    if (!temporaries)
        return temporaries;
    // Temporaries of other names may belong to other rebuilds in the same directory, so they are
    // dropped from the list.
    std::erase_if(temporaries.value(), [&descriptor](const std::string& name) {
        return !isTemporaryOfSet(name, descriptor);
    });
    return temporaries;
}

Status removeSetLeftovers(const std::string& directory, const Descriptor& descriptor)
{
    auto leftovers = findSetLeftovers(directory, descriptor);
    if (!leftovers)
        return leftovers.error();
    for (const std::string& leftover : leftovers.value()) {
        // A leftover that has vanished since the listing counts as removed. Any other failure
        // stops here and leaves the remaining files in place.
        if (Status removed = removeFile(joinPath(directory, leftover));
            !removed && removed.error().kind != ErrorKind::NotFound)
            return removed;
    }
    return {};
}

} // namespace quarvel::core
