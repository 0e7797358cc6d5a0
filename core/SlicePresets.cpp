/*
 * Resolves a preset name to bytes by a linear scan of kSlicePresets.
 */
#include "core/SlicePresets.h"

#include "core/TextCase.h"

namespace quarvel::core {

std::optional<std::int64_t> presetBytes(std::string_view name)
{
    for (const SlicePreset& preset : kSlicePresets) {
        if (equalIgnoringAsciiCase(preset.name, name))
            return preset.bytes;
    }
    // An unknown name gives no value, not 0.
    return std::nullopt;
}

} // namespace quarvel::core
