#pragma once

#include "core/Error.h"

#include <string>

// The desktop's Trash (freedesktop.org): where the slicer puts the files it
// purges, so that a purge can be undone.
namespace quarvel::settings {

// Makes sure a trash for the files of folder exists: the user's own on the
// same file system, else the medium's ".Trash-UID" at its top. False when
// neither can be used; the files can then only be deleted for good.
bool prepareTrashFor(const std::string& folder);

// Moves path into the trash that prepareTrashFor prepared; an error naming
// it when that cannot be done.
core::Status moveToTrash(const std::string& path);

} // namespace quarvel::settings
