#pragma once

#include "core/Error.h"
#include "settings/UniqueFd.h"

#include <string>
#include <vector>

namespace quarvel::settings {

// What a folder on the way to a trash must be, so that nobody else can read
// or take the files put there; none may be a link.
enum class TrashFolderRule
{
    Shared,  // a medium's ".Trash" for all its users, with the sticky bit; never made here
    Own,     // the user's
    Private, // the user's, closed to everyone else (0700)
};

struct TrashFolder
{
    std::string name;
    TrashFolderRule rule;
};

// The way to one trash, from a folder that is opened as named down through
// folders that are not.
struct TrashRoute
{
    enum class Kind
    {
        Home,  // base is the user's data folder, made with its parents where missing
        Medium // base is a medium's top, which the trash records its files' places from
    };
    Kind kind = Kind::Home;
    std::string base;
    std::vector<TrashFolder> folders;

    // The trash itself, which holds "files" and "info".
    std::string path() const;
};

// The trash's "files" and "info" folders.
struct OpenedTrash
{
    UniqueFd files;
    UniqueFd info;
};

// Whether route leads to a trash, now or once its missing folders are made:
// each folder on the way that exists keeps its rule, and the first missing
// one may be made there. Nothing is made.
bool canReach(const TrashRoute& route);

// Opens the trash of route, making its missing folders (0700), or an error
// naming the folder that breaks its rule or cannot be made.
core::Result<OpenedTrash> openTrash(const TrashRoute& route);

} // namespace quarvel::settings
