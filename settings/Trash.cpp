#include "settings/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <unistd.h>

namespace quarvel::settings {

namespace {

// The nearest folder of path that exists, for a trash not yet created.
QString existingAncestor(QString path)
{
    while (!QFileInfo::exists(path) && QFileInfo(path).absolutePath() != path)
        path = QFileInfo(path).absolutePath();
    return path;
}

// The trash that takes the files of folder, or empty: a move into a trash is
// a rename, which never crosses a file system.
QString trashFolderFor(const QString& folder)
{
    const QStorageInfo medium(folder);
    if (!medium.isValid() || medium.isReadOnly())
        return {};
    const QString homeTrash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    if (QStorageInfo(existingAncestor(homeTrash)).rootPath() == medium.rootPath())
        return homeTrash;
    return QDir(medium.rootPath()).filePath(QStringLiteral(".Trash-%1").arg(::getuid()));
}

} // namespace

bool prepareTrashFor(const std::string& folder)
{
    const QString trash = trashFolderFor(QString::fromStdString(folder));
    if (trash.isEmpty() || QFileInfo(trash).isSymLink())
        return false;
    // Qt puts a file it cannot place in a trash into "files" of the current
    // folder: the trash must exist before anything is moved.
    const bool made = QDir().mkpath(trash + "/files") && QDir().mkpath(trash + "/info");
    // On a medium whose top others may write, a ".Trash-UID" someone else
    // made would hand them the purged files.
    const QFileInfo created(trash);
    if (!made || created.isSymLink() || created.ownerId() != ::getuid())
        return false;
    return QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

core::Status moveToTrash(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return core::Error{core::ErrorKind::NotFound, path, "No such file or directory"};
    if (!file.moveToTrash())
        return core::Error{core::ErrorKind::Other, path,
                           "could not be moved to the Trash: " + file.errorString().toStdString()};
    return {};
}

} // namespace quarvel::settings
