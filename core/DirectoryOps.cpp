// The name-level file operations of FileOps.h: lengths, listings,
// case-insensitive lookup, creating, removing and copying files.
#include "core/FileOps.h"

#include "core/ChunkSet.h"
#include "core/platform/Platform.h"

#include <algorithm>

namespace quarvel::core {

namespace {

// A path whose status cannot be read counts as not having the type, so callers cannot tell a
// missing file from one of another kind.
bool hasType(const std::string& path, platform::FileType type)
{
    const auto status = platform::statusOf(path, true);
    return status && status.value().type == type;
}

} // namespace

// Sorted by byte value, so the order does not depend on how the platform lists a folder: "B" comes
// before "a".
Result<std::vector<std::string>> listNames(const std::string& directory)
{
    auto names = platform::listNames(directory);
    if (names)
        std::sort(names.value().begin(), names.value().end());
    return names;
}

Result<std::int64_t> fileLength(const std::string& path)
{
    const auto status = platform::statusOf(path, true);
    if (!status)
        return status.error();
    return status.value().length;
}

bool isDirectory(const std::string& path)
{
    return hasType(path, platform::FileType::Directory);
}

bool isOrdinaryFile(const std::string& path)
{
    return hasType(path, platform::FileType::Regular);
}

// Keeps the sorted order of listNames. Names with a leading dot are dropped before their status is
// asked for, and a file that vanishes after the listing is left out rather than failing the whole
// call.
Result<std::vector<std::string>> listOrdinaryFiles(const std::string& directory)
{
    auto names = listNames(directory);
    if (!names)
        return names.error();
    std::vector<std::string> files;
    for (std::string& name : names.value()) {
        if (!name.starts_with('.') && isOrdinaryFile(joinPath(directory, name)))
            files.push_back(std::move(name));
    }
    return files;
}

std::string findNameIgnoringCase(const std::string& directory, const std::string& name)
{
    // Joined to the folder, an empty name would give the path of the folder itself, which exists
    // and would pass for a match.
    if (name.empty())
        return {};
    // A path that resolves need not be spelled as the folder stores it, since some file systems
    // ignore case themselves; hence the question for the stored spelling.
    if (platform::statusOf(joinPath(directory, name), false))
        return platform::storedSpelling(directory, name);
    // A folder scanned for one name costs no more as an index, and the rule
    // stays the one every lookup in a set applies.
    const auto index = NameIndex::of(directory);
    // A folder that cannot be read gives the same empty answer as a name that is not there.
    return index ? index.value().find(name) : std::string{};
}

// Gives a usable path even without a match: if "a.dat" is stored in "sets", "A.DAT" becomes
// "sets/a.dat"; if nothing matches, it stays "sets/A.DAT", so a later error names what was asked
// for.
std::string pathIgnoringCase(const std::string& directory, const std::string& name)
{
    const std::string stored = findNameIgnoringCase(directory, name);
    return joinPath(directory, stored.empty() ? name : stored);
}

// Adds a slash only where one is needed: "" and "a" give "a", "/" and "a" give "/a", "d" and "a"
// give "d/a". A name with a leading slash gets no special treatment.
std::string joinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    if (directory.ends_with('/'))
        return directory + name;
    return directory + "/" + name;
}

Result<FileIdentity> identityOf(const std::string& path)
{
    const auto status = platform::statusOf(path, true);
    if (!status)
        return status.error();
    return status.value().identity;
}

// All four values come from one status call, so they describe the file at the same moment;
// separate calls could mix two states.
Result<FileState> stateOf(const std::string& path)
{
    const auto status = platform::statusOf(path, true);
    if (!status)
        return status.error();
    const platform::FileStatus& of = status.value();
    return FileState{of.identity, of.length, of.modified, of.changed};
}

// Differs from isOrdinaryFile only in the flag given to statusOf.
bool isOrdinaryFileItself(const std::string& path)
{
    const auto status = platform::statusOf(path, false);
    return status && status.value().type == platform::FileType::Regular;
}

// Looks at the owner's write bit alone, not at whether this process could write. Folders and
// missing files give false.
bool isReadOnlyFile(const std::string& path)
{
    const auto status = platform::statusOf(path, true);
    return status && status.value().type == platform::FileType::Regular &&
           (status.value().permissions & kOwnerWrite) == 0;
}

Result<std::uint32_t> permissionsOf(const std::string& path)
{
    const auto status = platform::statusOf(path, true);
    if (!status)
        return status.error();
    return status.value().permissions;
}

Status setPermissions(const std::string& path, std::uint32_t permissions)
{
    return platform::setPermissions(path, permissions);
}

// The owner's write bit is added for as long as the file is being written, even if the final
// permissions lack it: 0444 becomes 0644 in Unix terms. finishSetFile takes it away again and
// needs the same permissions value.
Result<BinaryFile> openSetFileForWriting(const std::string& path, std::uint32_t permissions)
{
    auto file = BinaryFile::openForUpdate(path);
    if (!file)
        return file.error();
    if (Status moded = setPermissions(path, permissions | kOwnerWrite); !moded)
        return moded.error();
    return file;
}

Status finishSetFile(const std::string& path, std::uint32_t permissions)
{
    // If the wanted permissions include the owner's write bit, openSetFileForWriting already set
    // exactly these.
    if ((permissions | kOwnerWrite) == permissions)
        return {};
    return setPermissions(path, permissions);
}

Status renameFile(const std::string& from, const std::string& to)
{
    return platform::renameName(from, to);
}

Status syncDirectory(const std::string& path)
{
    return platform::syncDirectory(path);
}

Result<std::unique_ptr<SyncTarget>> openFileSystemOf(const std::string& folder)
{
    return platform::openFileSystem(folder);
}

Result<std::unique_ptr<SyncTarget>> openFileForSync(const std::string& path)
{
    return platform::openFileForSync(path);
}

Status createDirectory(const std::string& path)
{
    return platform::makeDirectory(path);
}

Status removeFile(const std::string& path)
{
    return platform::removeName(path);
}

Result<std::string> currentDirectory()
{
    return platform::currentDirectory();
}

Result<std::string> programDirectory()
{
    return platform::programDirectory();
}

Result<std::string> homeDirectory()
{
    return platform::homeDirectory();
}

Status copyFile(const std::string& source, const std::string& target)
{
    // The source is opened and its status read before the target is touched, so a missing or
    // unreadable source leaves the target as it was.
    auto in = BinaryFile::openForReading(source);
    if (!in)
        return in.error();
    const auto from = platform::statusOf(source, true);
    if (!from)
        return from.error();
    // Compares identities, not paths, so one file reached under two names is caught before the
    // removal below. A target without a status, such as one that does not exist yet, skips the
    // check.
    const auto to = platform::statusOf(target, true);
    if (to && to.value().identity == from.value().identity)
        return Error::invalid(target, "a file cannot be copied onto itself");
    // A fresh file replaces a running program or a link instead of writing
    // through it.
    if (Status removed = platform::removeName(target);
        !removed && removed.error().kind != ErrorKind::NotFound)
        return removed;
    auto out = BinaryFile::openForUpdate(target);
    if (!out)
        return out.error();
    std::int64_t count = from.value().length;
    Status copied = out.value().copyFrom(in.value(), count);
    // Closing can report a write that failed late, so its error fails the copy too, but never
    // hides an earlier one.
    if (Status closed = out.value().close(); copied && !closed)
        copied = closed;
    // Set last, once the contents are written and the file is closed.
    if (copied)
        copied = platform::setPermissions(target, from.value().permissions);
    // A truncated program must not look like the whole one.
    if (!copied)
        (void)platform::removeName(target);
    return copied;
}

} // namespace quarvel::core
