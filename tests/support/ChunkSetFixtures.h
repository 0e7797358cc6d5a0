#pragma once

#include "tests/support/TempDir.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Chunk sets as tests build and inspect them, without core's writer.
namespace quarvel::test {

// Every name in dir, hidden ones too, sorted.
std::vector<std::string> namesIn(const std::string& dir);
// Every name in dir, hidden ones included, with its bytes.
std::map<std::string, std::string> contentsOf(const std::string& dir);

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

// How a reader must meet a set: rebuild it whole, refuse its descriptor, or
// stop at a chunk that is missing (or no regular file) or damaged (of
// another length or content).
enum class SetReaction
{
    Rebuilt,
    Refused,
    ChunkMissing,
    ChunkDamaged
};

// A chunk set spoiled the way a stranger's set may be: "out.bin" of 3,500
// bytes sliced at 1,000 by core's slicer (four chunks with digests), then
// changed by spoil, which may also use outside, a folder beside the set.
struct HostileSet
{
    const char* label;
    void (*spoil)(const std::string& work, const std::string& outside);
    SetReaction reaction;
    int chunk;                      // the chunk named for ChunkMissing and ChunkDamaged
    const char* output = "out.bin"; // the name the descriptor gives the original
};

const std::vector<HostileSet>& hostileSets();

// One hostile set laid out in a temporary folder, ready for a reader.
class HostileCase
{
public:
    explicit HostileCase(const HostileSet& set);
    const std::string& work() const { return m_work; }
    // What the reader left wrong: a changed file outside the set, a file of
    // the output's name changed although not rebuilt, leftovers beside the
    // set (a rebuild also clears what killed ones left). Empty when all is
    // as it must be.
    std::string damage() const;

private:
    const HostileSet& m_set;
    TempDir m_dir;
    std::string m_work;
    std::string m_outside;
    std::string m_original;
    std::vector<std::string> m_namesBefore;
};

} // namespace quarvel::test
