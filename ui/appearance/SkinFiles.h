#pragma once

#include "core/Error.h"

#include <QPixmap>
#include <QString>

#include <optional>

// The background pictures ("skins") on disk.
namespace quarvel::ui {

// The picture in the file at path, or a null pixmap for a file that no image
// reader understands (the content decides, not the name's ending). A path
// that names no regular file of a picture's size (a FIFO, a device, a folder)
// is an error naming it, found without waiting on it.
core::Result<QPixmap> loadPicture(const QString& path);

// Copies picture into skinsFolder under its own name, unless a file of that
// name is there already (which then stands for it). Gives the path in the
// folder; nothing when the copy fails.
std::optional<QString> copyIntoSkinsFolder(const QString& picture, const QString& skinsFolder);

} // namespace quarvel::ui
