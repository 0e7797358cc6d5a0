#pragma once

#include <string>

namespace quarvel::ui {

// Whether the file system holding path lives on a block device that reports
// itself removable (a USB stick, a card, a floppy), as sysfs under sysfsRoot
// describes the device. A path that does not exist yet is judged by the
// nearest folder above it that does.
bool isOnRemovableMedium(const std::string& path, const std::string& sysfsRoot = "/sys");

} // namespace quarvel::ui
