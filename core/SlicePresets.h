#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::core {

// The preset slice sizes, named after the disks they fill. The floppy sizes
// (720Kb, 1.44Mb, 2.88Mb) are what a freshly formatted FAT12 disk leaves for
// files: its 512-byte sectors less the boot sector, the FATs and the root
// directory (2847 of 2880 sectors for 1.44Mb). "100Mb ZIP" is a ZIP disk's
// 196,156 sectors. The other sizes count 1024 bytes per "Kb" and
// 1000 x 1024 bytes per "Mb".
struct SlicePreset
{
    std::string_view name;
    std::int64_t bytes;
};

inline constexpr std::array<SlicePreset, 13> kSlicePresets{{
    {"100Kb", 102400},
    {"256Kb", 262144},
    {"500Kb", 512000},
    {"512Kb", 524288},
    {"720Kb", 730112},
    {"1.00Mb", 1024000},
    {"1.44Mb", 1457664},
    {"2.00Mb", 2048000},
    {"2.88Mb", 2915328},
    {"3.00Mb", 3072000},
    {"4.00Mb", 4096000},
    {"5.00Mb", 5120000},
    {"100Mb ZIP", 100431872},
}};

// Case-insensitive lookup by name ("1.44mb" finds "1.44Mb").
std::optional<std::int64_t> presetBytes(std::string_view name);

} // namespace quarvel::core
