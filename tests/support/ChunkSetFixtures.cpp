#include "ChunkSetFixtures.h"

#include "TempDir.h"

#include <algorithm>
#include <filesystem>

namespace quarvel::test {

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeRawDescriptor(const std::string& path, const RawDescriptor& values)
{
    std::string bytes(320, '\0');
    bytes[0] = static_cast<char>(values.nameBytes.size() & 0xff);
    bytes[1] = static_cast<char>(values.nameBytes.size() >> 8);
    bytes.replace(2, std::min<std::size_t>(values.nameBytes.size(), 62), values.nameBytes, 0, 62);
    const std::int32_t numbers[] = {values.length, values.chunkCount, values.sliceSize,
                                    values.lastChunkLength};
    for (int record = 2; record <= 5; ++record) {
        const auto value = static_cast<std::uint32_t>(numbers[record - 2]);
        for (int b = 0; b < 4; ++b)
            bytes[static_cast<std::size_t>((record - 1) * 64 + b)] =
                static_cast<char>((value >> (8 * b)) & 0xff);
    }
    writeTextFile(path, bytes);
}

const std::vector<RawDescriptor>& hostileDescriptors()
{
    static const std::vector<RawDescriptor> table{
        {"../escaped.bin", 10, 1},
        {"/tmp/quarvel-absolute", 10, 1},
        {"sub\\dir.bin", 10, 1},
        {"c:evil.bin", 10, 1},
        {"d:evil", 10, 1},
        {"", 10, 1},
        {".", 10, 1},
        {"..", 10, 1},
        {std::string("nul\0.bin", 8), 10, 1},
        {"ok.bin", -1, 1},
        {"ok.bin", 10, -1},
        {"ok.bin", 10, 32768},
        {"ok.bin", 10, 40000},
        {"ok.bin", 10, 2147483647},
    };
    return table;
}

} // namespace quarvel::test
