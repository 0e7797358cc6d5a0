#pragma once

#include "core/DiskRoom.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::test {

// A file system of a set size for the room check, installed for as long as
// it lives; no room (nullopt) stands for a file system that cannot tell.
class FixedDiskRoom : public core::DiskRoomQuery
{
public:
    explicit FixedDiskRoom(std::optional<core::DiskRoom> room) : m_room(room) {}

    core::Result<core::DiskRoom> roomAt(const std::string& path) override
    {
        askedAbout.push_back(path);
        if (!m_room)
            return core::Error{core::ErrorKind::Other, path, "no room reported"};
        return *m_room;
    }

    std::vector<std::string> askedAbout;

private:
    std::optional<core::DiskRoom> m_room;
    core::ScopedDiskRoomQuery m_installed{*this};
};

} // namespace quarvel::test
