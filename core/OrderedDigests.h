#pragma once

#include "core/ChunkSet.h"
#include "core/Error.h"
#include "core/FileOps.h"

#include <atomic>
#include <cstdint>
#include <thread>

// The digests of a set's chunks and of the whole file, read from the file
// in order on a thread of their own: for a copy that moves the bytes out of
// their order, which the digests cannot follow. The reads go beside the
// copy's own on the same open file.
namespace quarvel::core {

class OrderedDigests
{
public:
    // Starts reading the first length bytes of file, in chunks of sliceSize.
    OrderedDigests(const BinaryFile& file, std::int64_t length, std::int64_t sliceSize);
    // Stops the reading where it is.
    ~OrderedDigests();
    OrderedDigests(const OrderedDigests&) = delete;
    OrderedDigests& operator=(const OrderedDigests&) = delete;

    // Waits for the end of the file: the digests, or the read's failure.
    Result<SetDigests> result();

private:
    void read(const BinaryFile& file, std::int64_t length, std::int64_t sliceSize);

    std::atomic<bool> m_stop{false};
    Result<SetDigests> m_result;
    std::thread m_thread;
};

} // namespace quarvel::core
