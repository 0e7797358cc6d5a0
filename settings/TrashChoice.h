#pragma once

#include "settings/TrashPlaces.h"
#include "settings/TrashRoute.h"

#include <optional>

namespace quarvel::settings {

// The trash that takes the files of a folder with these places, by the
// freedesktop.org rules: the home trash on its own file system; elsewhere
// the medium's "$top/.Trash/UID" where "$top/.Trash" is a folder with the
// sticky bit, else the medium's "$top/.Trash-UID". Nothing when none can be
// reached, and the files can only be deleted for good. Only looks.
std::optional<TrashRoute> chooseTrash(const TrashPlaces& places);

} // namespace quarvel::settings
