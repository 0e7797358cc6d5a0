// The name-level file operations of FileOps.h: lengths, listings,
// case-insensitive lookup, creating, removing and copying files.
#include "FileOps.h"
#include "TextCase.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::core {

namespace fs = std::filesystem;

Result<std::int64_t> fileLength(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return Error::fromErrno(errno, path);
    return static_cast<std::int64_t>(info.st_size);
}

bool isDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isOrdinaryFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// Every name of directory, hidden ones too, sorted by their bytes.
Result<std::vector<std::string>> listNames(const std::string& directory)
{
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    std::vector<std::string> names;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec)
        return Error::fromErrno(ec.value(), directory);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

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
    if (name.empty())
        return {};
    struct stat info
    {
    };
    if (::lstat(joinPath(directory, name).c_str(), &info) == 0)
        return name;
    auto names = listNames(directory);
    if (!names)
        return {};
    for (const std::string& candidate : names.value()) {
        if (equalIgnoringAsciiCase(candidate, name))
            return candidate;
    }
    return {};
}

std::string pathIgnoringCase(const std::string& directory, const std::string& name)
{
    const std::string stored = findNameIgnoringCase(directory, name);
    return joinPath(directory, stored.empty() ? name : stored);
}

std::string joinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    if (directory.ends_with('/'))
        return directory + name;
    return directory + "/" + name;
}

Status createDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) != 0)
        return Error::fromErrno(errno, path);
    return {};
}

Status removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        return Error::fromErrno(errno, path);
    return {};
}

Status copyFile(const std::string& source, const std::string& target)
{
    auto in = BinaryFile::openForReading(source);
    if (!in)
        return in.error();
    struct stat from
    {
    };
    if (::stat(source.c_str(), &from) != 0)
        return Error::fromErrno(errno, source);
    struct stat to
    {
    };
    if (::stat(target.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return Error::invalid(target, "a file cannot be copied onto itself");
    // A fresh file replaces a running program or a link instead of writing
    // through it.
    if (::unlink(target.c_str()) != 0 && errno != ENOENT)
        return Error::fromErrno(errno, target);
    auto out = BinaryFile::openForUpdate(target);
    if (!out)
        return out.error();
    std::int64_t count = static_cast<std::int64_t>(from.st_size);
    if (Status copied = out.value().copyFrom(in.value(), count); !copied)
        return copied;
    if (Status closed = out.value().close(); !closed)
        return closed;
    if (::chmod(target.c_str(), from.st_mode & 07777) != 0)
        return Error::fromErrno(errno, target);
    return {};
}

} // namespace quarvel::core
