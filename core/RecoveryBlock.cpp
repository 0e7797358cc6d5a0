/*
 * Writes a set's recovery layout, chunk length and digests as a packed block in the descriptor,
 * and reads them back. Writer and reader both find the block through recoveryBlockRecord, from the
 * chunk count alone, so a change to the size of the digest table moves the block for both. Reading
 * takes two passes: the fixed header is read and its counts bounded first, then the whole block is
 * read and the shares and digests are taken from it. A descriptor without a block gives an empty
 * success, a failed check an error.
 */
#include "core/RecoveryBlock.h"

#include "core/DescriptorExtension.h"
#include "core/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace quarvel::core {

namespace {

// The length is given outright because a string_view made from the literal alone would end before
// the zero byte and hold only seven bytes.
constexpr std::string_view kMarker{"QVRLRCV\0", 8};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kCodeCauchyGf256 = 1;
constexpr std::size_t kHeaderLength = 32;

constexpr std::int64_t kDigestLength = static_cast<std::int64_t>(sizeof(Digest128));

// Rounds the table up to whole records: one digest beyond a full record takes another whole
// record. For no chunks the division gives 0, which max lifts to 1.
std::int64_t digestTableRecords(std::int64_t chunkCount)
{
    constexpr std::int64_t kRecord = RecordFile::kRecordLength;
    // An empty table still fills its record.
    return std::max<std::int64_t>(1, (chunkCount * kDigestLength + kRecord - 1) / kRecord);
}

Error damaged(const std::string& path, const std::string& what)
{
    return Error::invalid(path, "the descriptor's recovery block is damaged: " + what);
}

} // namespace

int recoveryBlockRecord(std::int64_t chunkCount)
{
    return kChunkDigestsRecord + static_cast<int>(digestTableRecords(chunkCount));
}

std::int64_t recoveryBlockLength(const RecoveryLayout& layout)
{
    // For 5 groups and 12 recovery chunks this is 32 + 5 + 12 * 16 = 229 bytes.
    return static_cast<std::int64_t>(kHeaderLength) + layout.groups() +
           layout.recoveryCount() * kDigestLength;
}

// recovery.digests must hold exactly layout.recoveryCount() digests: the buffer is sized from the
// layout, while the copy loop runs over the digests.
Status writeRecoveryBlock(RecordFile& file, const RecoveryChunks& recovery)
{
    const RecoveryLayout& layout = recovery.layout;
    // The vector starts out zeroed, which is what leaves bytes 20 to 23 zero; nothing below writes
    // them.
    std::vector<std::byte> bytes(static_cast<std::size_t>(recoveryBlockLength(layout)));
    std::memcpy(bytes.data(), kMarker.data(), kMarker.size());
    putLittleEndian(&bytes[8], kVersion, 2);
    putLittleEndian(&bytes[10], kCodeCauchyGf256, 2);
    putLittleEndian(&bytes[12], static_cast<std::uint64_t>(layout.groups()), 4);
    putLittleEndian(&bytes[16], static_cast<std::uint64_t>(layout.recoveryCount()), 4);
    putLittleEndian(&bytes[24], static_cast<std::uint64_t>(recovery.length), 8);
    std::size_t at = kHeaderLength;
    // A share fits its byte because a group has at most 255 pieces and at least one of them is a
    // chunk.
    for (const std::int64_t share : layout.shares)
        bytes[at++] = static_cast<std::byte>(share);
    for (const Digest128& digest : recovery.digests) {
        std::memcpy(&bytes[at], digest.data(), digest.size());
        at += digest.size();
    }
    return file.writeBytes(recoveryBlockRecord(layout.chunkCount), bytes);
}

Result<std::optional<RecoveryChunks>> readRecoveryBlock(RecordFile& file, std::int64_t chunkCount,
                                                        std::int64_t sliceSize)
{
    const std::string& path = file.path();
    auto length = file.length();
    if (!length)
        return length.error();
    const int record = recoveryBlockRecord(chunkCount);
    // Records are numbered from 1, so record r starts at byte (r - 1) * kRecordLength.
    const std::int64_t start = static_cast<std::int64_t>(record - 1) * RecordFile::kRecordLength;
    // A file that ends where the block would start has no recovery chunks, which is a valid set
    // and not an error.
    if (length.value() <= start)
        return std::optional<RecoveryChunks>();
    std::array<std::byte, kHeaderLength> header{};
    if (length.value() < start + static_cast<std::int64_t>(kHeaderLength) ||
        !file.readBytes(record, header))
        return damaged(path, "it is cut short");
    if (std::memcmp(header.data(), kMarker.data(), kMarker.size()) != 0)
        return damaged(path, "what follows the chunk digests is no recovery block");
    if (getLittleEndian(&header[8], 2) != kVersion ||
        getLittleEndian(&header[10], 2) != kCodeCauchyGf256)
        return damaged(path, "it is of a version or code this program does not know");
    // Four unsigned bytes widened to 64 bits cannot turn negative, so count needs only an upper
    // bound below.
    const auto groups = static_cast<std::int64_t>(getLittleEndian(&header[12], 4));
    const auto count = static_cast<std::int64_t>(getLittleEndian(&header[16], 4));
    const auto pieceLength = getLittleEndian(&header[24], 8);
    if (pieceLength != static_cast<std::uint64_t>(sliceSize))
        return damaged(path, "its recovery chunks are of " + std::to_string(pieceLength) +
                                 " bytes, the chunks of " + std::to_string(sliceSize));
    // Bounds before any allocation: both counts come from outside.
    if (groups < 1 || groups > chunkCount || count > kMaxRecoveryChunks)
        return damaged(path, std::to_string(groups) + " groups of " + std::to_string(count) +
                                 " recovery chunks do not fit a set of " +
                                 std::to_string(chunkCount) + " chunks");
    RecoveryChunks recovery;
    recovery.layout.chunkCount = chunkCount;
    recovery.length = sliceSize;
    // The temporary layout has the right number of groups but zero shares, so recoveryBlockLength
    // counts no digests for it and they are added from the header's count. The real shares are not
    // known until this buffer has been read.
    std::vector<std::byte> block(static_cast<std::size_t>(
        recoveryBlockLength(RecoveryLayout{
            chunkCount, std::vector<std::int64_t>(static_cast<std::size_t>(groups))}) +
        count * kDigestLength));
    // Reads from the block's first record again, header included, which is why the shares start
    // kHeaderLength bytes into the buffer.
    if (!file.readBytes(record, block))
        return damaged(path, "it is cut short");
    const std::byte* const rest = block.data() + kHeaderLength;
    recovery.layout.shares.reserve(static_cast<std::size_t>(groups));
    for (std::int64_t g = 0; g < groups; ++g)
        recovery.layout.shares.push_back(
            std::to_integer<std::int64_t>(rest[static_cast<std::size_t>(g)]));
    // The header's count sized the buffer and sizes the digests, while later users count through
    // the shares; the two must agree or an index taken from the layout could miss the digests.
    if (recovery.layout.recoveryCount() != count)
        return damaged(path, "its group shares add up to " +
                                 std::to_string(recovery.layout.recoveryCount()) + ", not " +
                                 std::to_string(count));
    if (const std::string unsound = unsoundRecoveryLayout(recovery.layout); !unsound.empty())
        return damaged(path, unsound);
    recovery.digests.resize(static_cast<std::size_t>(count));
    // With 2 groups, the digest at j = 1 starts at rest[2 + 16], byte 50 of the block.
    for (std::size_t j = 0; j < recovery.digests.size(); ++j)
        std::memcpy(recovery.digests[j].data(),
                    &rest[static_cast<std::size_t>(groups) + j * sizeof(Digest128)],
                    sizeof(Digest128));
    return std::optional<RecoveryChunks>(std::move(recovery));
}

} // namespace quarvel::core
