#pragma once

#include <string>

namespace quarvel::settings {

// Where the trashes that could take a folder's files lie.
struct TrashPlaces
{
    // The user's own trash ($XDG_DATA_HOME/Trash) when it lies on the
    // folder's file system, else empty: a move into a trash is a rename,
    // which never crosses a file system.
    std::string homeTrash;
    // The top folder of the folder's file system, where a medium keeps the
    // trashes of its users.
    std::string mediumTop;
};

// The places for the files of folder, which need not exist yet: the
// desktop's, or those of a ScopedTrashPlaces.
TrashPlaces trashPlacesFor(const std::string& folder);

// Puts places in the desktop's for as long as it lives, so that a medium of
// folders can stand in for a mounted one.
class ScopedTrashPlaces
{
public:
    explicit ScopedTrashPlaces(TrashPlaces places);
    ~ScopedTrashPlaces();
    ScopedTrashPlaces(const ScopedTrashPlaces&) = delete;
    ScopedTrashPlaces& operator=(const ScopedTrashPlaces&) = delete;

private:
    TrashPlaces m_places;
    const TrashPlaces* m_previous;
};

} // namespace quarvel::settings
