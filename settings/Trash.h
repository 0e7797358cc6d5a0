#pragma once

#include "core/Error.h"
#include "settings/TrashRoute.h"

#include <optional>
#include <string>

// The desktop's Trash (freedesktop.org): where the slicer puts the files it
// purges, so that a purge can be undone.
namespace quarvel::settings {

// The trash that would take the files of folder (see chooseTrash), or
// nothing when they can only be deleted for good. Only looks: the first
// move makes the trash, so a slice refused before its purge leaves none.
std::optional<TrashRoute> trashFor(const std::string& folder);

// Moves path into trash under a name free there, with the info file that
// tells where it came from; the trash's folders are made where missing, and
// no link is followed on the way. An error naming path when that cannot be
// done (NotFound when path has gone).
core::Status moveToTrash(const TrashRoute& trash, const std::string& path);

} // namespace quarvel::settings
