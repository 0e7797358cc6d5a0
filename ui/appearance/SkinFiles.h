#pragma once

#include <QPixmap>
#include <QString>

#include <optional>

// The background pictures ("skins") on disk.
namespace quarvel::ui {

// The picture in the file at path, or a null pixmap when path names no file
// or a file that no image reader understands (the content decides, not the
// name's ending).
QPixmap loadPicture(const QString& path);

// Copies picture into skinsFolder under its own name, unless a file of that
// name is there already (which then stands for it). Gives the path in the
// folder; nothing when the copy fails.
std::optional<QString> copyIntoSkinsFolder(const QString& picture, const QString& skinsFolder);

} // namespace quarvel::ui
