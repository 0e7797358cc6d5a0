#include "settings/TrashRoute.h"

#include "core/platform/posix/PosixError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace quarvel::settings {

namespace {

// A folder opened only as a place, which needs no right to read it; a link
// or anything but a folder is refused.
UniqueFd openFolderIn(int parent, const std::string& name)
{
    return UniqueFd(::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool keepsRule(const UniqueFd& folder, TrashFolderRule rule)
{
    struct stat state = {};
    if (::fstat(folder.get(), &state) != 0 || !S_ISDIR(state.st_mode))
        return false;
    switch (rule) {
    case TrashFolderRule::Shared:
        return (state.st_mode & S_ISVTX) != 0;
    case TrashFolderRule::Own:
        return state.st_uid == ::getuid();
    case TrashFolderRule::Private:
        return state.st_uid == ::getuid() && (state.st_mode & 0777) == 0700;
    }
    return false;
}

std::string brokenRule(TrashFolderRule rule)
{
    switch (rule) {
    case TrashFolderRule::Shared:
        return "is no folder with the sticky bit";
    case TrashFolderRule::Own:
        return "is no folder of the user's own";
    case TrashFolderRule::Private:
        return "is no folder of the user's own closed to everyone else";
    }
    return {};
}

// A folder as a walk meets it: opened, or missing and free to be made
// (when the walk only looks).
struct Met
{
    UniqueFd folder;
    bool missing = false;
};

// The folder that a route starts from.
core::Result<Met> openBase(const TrashRoute& route, bool make)
{
    const auto open = [&] {
        return UniqueFd(::open(route.base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    };
    UniqueFd base = open();
    if (!base && errno == ENOENT && route.kind == TrashRoute::Kind::Home) {
        if (!make)
            return Met{UniqueFd(), true};
        std::error_code ec;
        std::filesystem::create_directories(route.base, ec);
        base = open();
    }
    if (!base)
        return core::platform::posixError(errno, route.base);
    return Met{std::move(base), false};
}

// folder inside parent, at parentPath, checked against its rule; made
// first where it is missing and make allows it.
core::Result<Met> meet(const UniqueFd& parent, const std::string& parentPath,
                       const TrashFolder& folder, bool make)
{
    const std::string path = parentPath + "/" + folder.name;
    UniqueFd inside = openFolderIn(parent.get(), folder.name);
    if (!inside && errno == ENOENT && folder.rule != TrashFolderRule::Shared) {
        if (!make) {
            if (::faccessat(parent.get(), ".", W_OK | X_OK, 0) != 0)
                return core::platform::posixError(errno, parentPath);
            return Met{UniqueFd(), true};
        }
        if (::mkdirat(parent.get(), folder.name.c_str(), 0700) != 0 && errno != EEXIST)
            return core::platform::posixError(errno, path);
        inside = openFolderIn(parent.get(), folder.name);
    }
    if (!inside)
        return core::platform::posixError(errno, path);
    if (!keepsRule(inside, folder.rule))
        return core::Error{core::ErrorKind::Other, path, brokenRule(folder.rule)};
    return Met{std::move(inside), false};
}

// The trash's "files" and "info" as a walk down route finds them; without
// make the walk stops at the first missing folder, leaving them closed.
core::Result<OpenedTrash> walk(const TrashRoute& route, bool make)
{
    auto base = openBase(route, make);
    if (!base)
        return base.error();
    if (base.value().missing)
        return OpenedTrash{};
    UniqueFd at = std::move(base.value().folder);
    std::string path = route.base;
    for (const TrashFolder& folder : route.folders) {
        auto met = meet(at, path, folder, make);
        if (!met)
            return met.error();
        if (met.value().missing)
            return OpenedTrash{};
        at = std::move(met.value().folder);
        path += "/" + folder.name;
    }
    OpenedTrash opened;
    for (auto [name, fd] : {std::pair{"files", &opened.files}, std::pair{"info", &opened.info}}) {
        auto met = meet(at, path, TrashFolder{name, TrashFolderRule::Own}, make);
        if (!met)
            return met.error();
        *fd = std::move(met.value().folder);
    }
    return opened;
}

} // namespace

std::string TrashRoute::path() const
{
    std::string joined = base;
    for (const TrashFolder& folder : folders)
        joined += "/" + folder.name;
    return joined;
}

bool canReach(const TrashRoute& route)
{
    return walk(route, false).ok();
}

core::Result<OpenedTrash> openTrash(const TrashRoute& route)
{
    return walk(route, true);
}

} // namespace quarvel::settings
