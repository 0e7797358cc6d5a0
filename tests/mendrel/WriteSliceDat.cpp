// Test helper: WriteSliceDat PATH NAME LENGTH CHUNKS SLICESIZE LASTCHUNK
// writes a descriptor with core's writer, in the slicer's order.
#include "ChunkSet.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::cerr << "usage: WriteSliceDat PATH NAME LENGTH CHUNKS SLICESIZE LASTCHUNK\n";
        return 2;
    }
    const auto number = [&](int i) { return static_cast<std::int32_t>(std::atol(argv[i])); };
    auto writer = quarvel::core::DescriptorWriter::create(argv[1]);
    if (!writer) {
        std::cerr << writer.error().describe() << '\n';
        return 1;
    }
    if (auto header = writer.value().writeHeader(argv[2], number(3), number(5), number(6));
        !header) {
        std::cerr << header.error().describe() << '\n';
        return 1;
    }
    if (auto done = writer.value().complete(number(4)); !done) {
        std::cerr << done.error().describe() << '\n';
        return 1;
    }
    return 0;
}
