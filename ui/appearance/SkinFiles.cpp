#include "ui/appearance/SkinFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace quarvel::ui {

QPixmap loadPicture(const QString& path)
{
    QImage image;
    if (!QFileInfo(path).isFile() || !image.load(path))
        return {};
    return QPixmap::fromImage(image);
}

std::optional<QString> copyIntoSkinsFolder(const QString& picture, const QString& skinsFolder)
{
    if (skinsFolder.isEmpty())
        return std::nullopt;
    const QString target = skinsFolder + QLatin1Char('/') + QFileInfo(picture).fileName();
    if (QFileInfo(target).isFile() || QFile::copy(picture, target))
        return target;
    return std::nullopt;
}

} // namespace quarvel::ui
