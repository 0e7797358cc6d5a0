/*
 * Reads skin pictures and copies them into the skins folder. Both paths read through the same
 * size-bounded function, so a file that is too large to load is not copied either.
 */
#include "ui/appearance/SkinFiles.h"

#include "core/FileOps.h"
#include "ui/desktop/PathText.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace quarvel::ui {
namespace {

// Far above any background a window shows, far below what would hurt memory.
constexpr std::int64_t kLargestPictureFile = std::int64_t{64} << 20;

core::Result<std::string> readPictureFile(const QString& path)
{
    return core::readBoundedFile(toNativePath(path), kLargestPictureFile);
}

} // namespace

core::Result<QPixmap> loadPicture(const QString& path)
{
    const auto content = readPictureFile(path);
    if (!content)
        return content.error();
    QImage image;
    // The size limit of 64 MiB, 67108864 bytes, keeps this cast within int.
    if (!image.loadFromData(reinterpret_cast<const uchar*>(content.value().data()),
                            static_cast<int>(content.value().size())))
        return QPixmap();
    return QPixmap::fromImage(image);
}

std::optional<QString> copyIntoSkinsFolder(const QString& picture, const QString& skinsFolder)
{
    if (skinsFolder.isEmpty())
        return std::nullopt;
    const QString target = skinsFolder + QLatin1Char('/') + QFileInfo(picture).fileName();
    // An existing file wins without a comparison of contents, and the source is not even read.
    if (QFileInfo(target).isFile())
        return target;
    const auto content = readPictureFile(picture);
    if (!content)
        return std::nullopt;
    QFile copy(target);
    // NewOnly makes the open fail if the file has appeared since the check above, so nothing is
    // overwritten.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    const auto size = static_cast<qint64>(content.value().size());
    // The flush brings out a write error that buffering could hide. A partial file is removed, or
    // the next call would find it and take it for the finished copy.
    if (copy.write(content.value().data(), size) != size || !copy.flush()) {
        copy.remove();
        return std::nullopt;
    }
    return target;
}

} // namespace quarvel::ui
