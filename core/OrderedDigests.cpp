/*
 * Reads a file front to back on its own thread and feeds each block to two digests, one for the
 * whole file and one for the current chunk. The thread writes m_result and result() reads it only
 * after joining, so it needs no lock; m_stop is atomic because the destructor sets it during the
 * reading.
 */
#include "core/OrderedDigests.h"

#include "core/ContentDigest.h"

#include <algorithm>
#include <vector>

namespace quarvel::core {

// The thread keeps a reference to file, which must therefore outlive this object. m_thread is
// declared last, so the other members exist before it starts.
OrderedDigests::OrderedDigests(const BinaryFile& file, std::int64_t length, std::int64_t sliceSize)
    : m_result(SetDigests{}),
      m_thread([this, &file, length, sliceSize] { read(file, length, sliceSize); })
{}

OrderedDigests::~OrderedDigests()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

Result<SetDigests> OrderedDigests::result()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

void OrderedDigests::read(const BinaryFile& file, std::int64_t length, std::int64_t sliceSize)
{
    std::vector<std::byte> block(kCopyBlock);
    SetDigests digests;
    ContentDigest whole;
    ContentDigest chunk;
    std::int64_t inChunk = 0;
    for (std::int64_t offset = 0; offset < length && !m_stop;) {
        // A block ends at the file's end, the chunk's end or the buffer's end, whichever comes
        // first, so it never spans two chunks.
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
            {length - offset, sliceSize - inChunk, static_cast<std::int64_t>(kCopyBlock)}));
        auto got = file.readAt(offset, std::span(block).first(wanted));
        if (!got) {
            m_result = got.error();
            return;
        }
        if (got.value() != wanted) {
            m_result = Error{ErrorKind::Other, file.path(),
                             "the file lost bytes while it was being sliced"};
            return;
        }
        const auto bytes = std::span<const std::byte>(block).first(wanted);
        whole.update(bytes);
        chunk.update(bytes);
        offset += static_cast<std::int64_t>(wanted);
        inChunk += static_cast<std::int64_t>(wanted);
        // The second condition closes a short last chunk: 10 bytes in slices of 4 give chunks of
        // 4, 4 and 2.
        if (inChunk == sliceSize || offset == length) {
            digests.chunks.push_back(chunk.digest());
            chunk.reset();
            inChunk = 0;
        }
    }
    digests.whole = whole.digest();
    m_result = std::move(digests);
}

} // namespace quarvel::core
