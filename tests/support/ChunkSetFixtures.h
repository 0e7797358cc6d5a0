#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Chunk sets as tests build and inspect them, without core's writer.
namespace quarvel::test {

// Every name in dir, hidden ones too, sorted.
std::vector<std::string> namesIn(const std::string& dir);

// The values of a descriptor's five records, whatever they are.
struct RawDescriptor
{
    std::string nameBytes; // record 1 as stored, without its length prefix
    std::int32_t length = 0;
    std::int32_t chunkCount = 0;
    std::int32_t sliceSize = 1000;
    std::int32_t lastChunkLength = 0;
};

// Writes the 320 bytes of a descriptor holding exactly these values.
void writeRawDescriptor(const std::string& path, const RawDescriptor& values);

// Descriptors that every reader must refuse before writing anything: names
// that leave the folder or are no name, and counts or lengths out of range.
const std::vector<RawDescriptor>& hostileDescriptors();

} // namespace quarvel::test
