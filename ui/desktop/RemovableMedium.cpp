#include "ui/desktop/RemovableMedium.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quarvel::ui {

namespace {

namespace fs = std::filesystem;

// Reads a sysfs "removable" flag; false when the file is missing.
bool flagIsSet(const fs::path& file)
{
    std::ifstream in(file);
    char flag = '0';
    return static_cast<bool>(in >> flag) && flag == '1';
}

} // namespace

bool isOnRemovableMedium(const std::string& path, const std::string& sysfsRoot)
{
    // A working directory that does not exist yet lands on its parent's medium.
    std::error_code ec;
    fs::path probe = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), ec);
    if (ec)
        return false;
    struct stat info
    {
    };
    while (::stat(probe.c_str(), &info) != 0) {
        if (probe.parent_path() == probe)
            return false;
        probe = probe.parent_path();
    }
    const fs::path device =
        fs::path(sysfsRoot) / "dev/block" /
        (std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)));
    const fs::path resolved = fs::canonical(device, ec);
    if (ec)
        return false;
    // A partition has no flag of its own; its disk is the parent entry.
    if (fs::exists(resolved / "partition", ec))
        return flagIsSet(resolved.parent_path() / "removable");
    return flagIsSet(resolved / "removable");
}

} // namespace quarvel::ui
