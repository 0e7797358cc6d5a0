// Test helper: WriteSliceDat PATH NAME LENGTH CHUNKS SLICESIZE LASTCHUNK
// writes the five records of a descriptor as every writer before the
// digests wrote them.
#include "core/ChunkSet.h"
#include "tests/support/ChunkSetFixtures.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::cerr << "usage: WriteSliceDat PATH NAME LENGTH CHUNKS SLICESIZE LASTCHUNK\n";
        return 2;
    }
    const auto number = [&](int i) { return static_cast<std::int32_t>(std::atol(argv[i])); };
    quarvel::test::writeRawDescriptor(argv[1], {quarvel::core::encodeRecordName(argv[2]), number(3),
                                                number(4), number(5), number(6)});
    return 0;
}
