#include "settings/Trash.h"

#include "core/platform/posix/PosixError.h"
#include "settings/TrashChoice.h"
#include "settings/TrashInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace quarvel::settings {

namespace {

namespace fs = std::filesystem;

core::Error notMoved(int err, const std::string& path)
{
    core::Error error = core::platform::posixError(err, path);
    error.reason = "could not be moved to the Trash: " + error.reason;
    return error;
}

// Where path lies, as trash records it: absolute for the home's trash, from
// the top of the medium for a medium's.
std::string recordedPlace(const TrashRoute& trash, const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const fs::path place = fs::weakly_canonical(absolute.parent_path(), ec) / absolute.filename();
    if (trash.kind == TrashRoute::Kind::Medium) {
        const fs::path fromTop = place.lexically_relative(fs::weakly_canonical(trash.base, ec));
        if (!fromTop.empty() && *fromTop.begin() != "..")
            return fromTop.string();
    }
    return place.string();
}

// Writes text into a new file name in folder; false, with errno (EEXIST
// when the name is taken), when it cannot, and then no file is left.
bool writeNewFile(int folder, const std::string& name, const std::string& text)
{
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const ssize_t written = ::write(fd, text.data(), text.size());
    int err = written < 0 ? errno : 0;
    // A few bytes that do not all fit: the disk is full.
    if (err == 0 && written != static_cast<ssize_t>(text.size()))
        err = ENOSPC;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0)
        return true;
    ::unlinkat(folder, name.c_str(), 0);
    errno = err;
    return false;
}

} // namespace

std::optional<TrashRoute> trashFor(const std::string& folder)
{
    return chooseTrash(trashPlacesFor(folder));
}

core::Status moveToTrash(const TrashRoute& trash, const std::string& path)
{
    struct stat state = {};
    if (::lstat(path.c_str(), &state) != 0)
        return notMoved(errno, path);
    auto opened = openTrash(trash);
    if (!opened) {
        return core::Error{opened.error().kind, path,
                           "could not be moved to the Trash: " + opened.error().describe()};
    }
    const int files = opened.value().files.get();
    const int infos = opened.value().info.get();
    const std::string info = trashInfoText(recordedPlace(trash, path), std::time(nullptr));
    const std::string name = fs::path(path).filename().string();
    // The info file, made new, claims a name; the trash is the user's alone,
    // so nobody else takes the name in "files" between the look and the
    // rename.
    for (int copy = 1;; ++copy) {
        const std::string entry = copy == 1 ? name : name + "." + std::to_string(copy);
        const std::string infoName = entry + ".trashinfo";
        if (!writeNewFile(infos, infoName, info)) {
            if (errno == EEXIST)
                continue;
            return notMoved(errno, path);
        }
        struct stat taken = {};
        if (::fstatat(files, entry.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(infos, infoName.c_str(), 0);
            continue;
        }
        if (::renameat(AT_FDCWD, path.c_str(), files, entry.c_str()) == 0)
            return {};
        const int err = errno;
        ::unlinkat(infos, infoName.c_str(), 0);
        return notMoved(err, path);
    }
}

} // namespace quarvel::settings
