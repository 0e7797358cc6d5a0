/*
 * Sorts the names in a set's folder into the set's own files and strangers. The descriptor comes
 * first, as it says which chunks and recovery chunks to expect; those names are looked up in the
 * folder's index and mapped by stored spelling, and a listing of the folder is then matched
 * against that map.
 */
#include "core/SetFiles.h"

#include "core/ChunkReader.h"
#include "core/ChunkSet.h"
#include "core/FileOps.h"

#include <map>

namespace quarvel::core {

Result<SetFiles> setFilesIn(const std::string& directory)
{
    auto index = NameIndex::of(directory);
    if (!index)
        return index.error();
    const NameIndex& names = index.value();
    const auto descriptor = readSetDescriptor(directory, names);
    if (!descriptor)
        return descriptor.error();

    // Every name the set may hold, by the spelling the folder stores it under.
    std::map<std::string, std::optional<std::int64_t>> ofTheSet;
    // A name the folder does not hold is skipped, so a missing chunk is no error here and is
    // simply absent from the result.
    const auto add = [&](const std::string& name, std::optional<std::int64_t> length) {
        if (std::string stored = names.find(name); !stored.empty())
            ofTheSet.emplace(std::move(stored), length);
    };
    const Descriptor& set = descriptor.value();
    for (std::int64_t chunk = 1; chunk <= set.chunkCount; ++chunk)
        add(chunkName(static_cast<int>(chunk)), expectedChunkLength(set, chunk));
    if (set.recovery) {
        for (std::int64_t j = 1; j <= set.recovery->layout.recoveryCount(); ++j)
            add(recoveryName(static_cast<int>(j)), set.recovery->length);
    }
    for (const char* other : {kSplicerName, kWindowsSplicerName, kLinksPageName})
        add(other, std::nullopt);
    const std::string descriptorName = names.find(kDescriptorName);

    auto listed = listNames(directory);
    if (!listed)
        return listed.error();
    SetFiles chosen;
    for (std::string& name : listed.value()) {
        if (const auto found = ofTheSet.find(name); found != ofTheSet.end())
            chosen.files.push_back({std::move(name), found->second});
        else if (name != descriptorName)
            chosen.strangers.push_back(std::move(name));
    }
    // The loop kept this name out of both lists so that it can go in last.
    chosen.files.push_back({descriptorName, std::nullopt});
    return chosen;
}

} // namespace quarvel::core
