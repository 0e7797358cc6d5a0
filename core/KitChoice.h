#pragma once

#include "core/ChunkSet.h"

#include <vector>

namespace quarvel::core {

// Which rebuild programs travel with a set: the sender picks the
// recipients' system, or sends both when it cannot know it.
enum class KitChoice
{
    Windows,
    Linux,
    Both
};

// The file names of the programs the choice names, the Windows build first.
inline std::vector<const char*> kitProgramNames(KitChoice choice)
{
    switch (choice) {
    case KitChoice::Windows:
        return {kWindowsSplicerName};
    case KitChoice::Linux:
        return {kSplicerName};
    case KitChoice::Both:
        break;
    }
    return {kWindowsSplicerName, kSplicerName};
}

} // namespace quarvel::core
