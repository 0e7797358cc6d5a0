/*
 * Tries the possible trashes of a folder in a fixed order and returns the first that canReach
 * accepts, making nothing.
 */
#include "settings/TrashChoice.h"

#include <unistd.h>

#include <filesystem>

namespace quarvel::settings {

std::optional<TrashRoute> chooseTrash(const TrashPlaces& places)
{
    if (!places.homeTrash.empty()) {
        const std::filesystem::path home(places.homeTrash);
        const TrashRoute route{TrashRoute::Kind::Home,
                               home.parent_path().string(),
                               {{home.filename().string(), TrashFolderRule::Own}}};
        // A home trash that cannot be reached ends the search; the medium is not tried instead.
        return canReach(route) ? std::optional(route) : std::nullopt;
    }
    const std::string uid = std::to_string(::getuid());
    const TrashRoute shared{TrashRoute::Kind::Medium,
                            places.mediumTop,
                            {{".Trash", TrashFolderRule::Shared}, {uid, TrashFolderRule::Private}}};
    const TrashRoute own{
        TrashRoute::Kind::Medium, places.mediumTop, {{".Trash-" + uid, TrashFolderRule::Private}}};
    // The order is the preference: for user 1000, ".Trash/1000" is tried before ".Trash-1000".
    for (const TrashRoute& route : {shared, own}) {
        if (canReach(route))
            return route;
    }
    return std::nullopt;
}

} // namespace quarvel::settings
