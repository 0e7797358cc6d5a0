#pragma once

#include "core/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The files of a chunk set that leave its folder, uploaded or mailed: the
// set's own files alone, each opened as the set's readers open a chunk
// (openSetFile), so that a link or a stranger's file never travels.
namespace quarvel::core {

// A file of the set: its name as the folder stores it, and the length the
// set's descriptor gives it (chunks and recovery chunks), none for the rest.
struct SetFile
{
    std::string name;
    std::optional<std::int64_t> length{};
};

struct SetFiles
{
    // Those the folder holds, in the folder's sorted order, slice.dat last:
    // a server that holds this slice.dat was sent every other file first.
    std::vector<SetFile> files;
    // The folder's other names: no file of the set, never sent.
    std::vector<std::string> strangers;
};

// The files of the set in directory: chunk1 .. chunkN and recovery1 ..
// recoveryM of its descriptor, slice.dat, Mendrel, Mendrel.exe and
// links.htm, each under the name a reader looks it up by. The error of the
// descriptor when it cannot be read, or of the folder.
Result<SetFiles> setFilesIn(const std::string& directory);

} // namespace quarvel::core
