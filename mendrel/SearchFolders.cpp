/*
 * Collects the search folders, leaving out one that cannot be determined or whose path is already
 * listed, so the result is never empty and holds no duplicates.
 */
#include "mendrel/SearchFolders.h"

#include "core/FileOps.h"

#include <algorithm>

namespace quarvel::mendrel {

std::vector<std::string> searchFolders()
{
    std::vector<std::string> folders;
    for (auto folder : {core::currentDirectory(), core::programDirectory()}) {
        if (folder && std::find(folders.begin(), folders.end(), folder.value()) == folders.end())
            folders.push_back(folder.value());
    }
    if (folders.empty())
        folders.emplace_back(".");
    return folders;
}

} // namespace quarvel::mendrel
