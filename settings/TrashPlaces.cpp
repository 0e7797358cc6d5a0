/*
 * Works out the trash places of a folder by comparing file systems, unless a ScopedTrashPlaces has
 * set g_places.
 */
#include "settings/TrashPlaces.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <sys/stat.h>

#include <utility>

namespace quarvel::settings {

namespace {

const TrashPlaces* g_places = nullptr; // the desktop's when null

// The nearest folder of path that exists, for a folder not yet made.
QString existingAncestor(QString path)
{
    // Ends at the root at the latest, whose absolutePath is itself.
    while (!QFileInfo::exists(path) && QFileInfo(path).absolutePath() != path)
        path = QFileInfo(path).absolutePath();
    return path;
}

bool onOneFileSystem(const QString& a, const QString& b)
{
    struct stat first = {};
    struct stat second = {};
    // A failed stat counts as different file systems, which leaves homeTrash empty.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

} // namespace

TrashPlaces trashPlacesFor(const std::string& folder)
{
    if (g_places != nullptr)
        return *g_places;
    const QString near = existingAncestor(QString::fromStdString(folder));
    const QString homeTrash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    TrashPlaces places;
    if (onOneFileSystem(near, existingAncestor(homeTrash)))
        places.homeTrash = homeTrash.toStdString();
    places.mediumTop = QStorageInfo(near).rootPath().toStdString();
    return places;
}

// m_places is declared before m_previous and so is filled before g_places points to it.
ScopedTrashPlaces::ScopedTrashPlaces(TrashPlaces places)
    : m_places(std::move(places)), m_previous(std::exchange(g_places, &m_places))
{}

ScopedTrashPlaces::~ScopedTrashPlaces()
{
    // Scopes must end in the reverse order of their start, or g_places could be left pointing to a
    // destroyed one.
    g_places = m_previous;
}

} // namespace quarvel::settings
