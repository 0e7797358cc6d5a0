/*
 * Writes and reads back the part of a set's descriptor that follows its first five records. The
 * writer sends the header first and the digests, with any recovery block, in a second call, so a
 * set can have a header whose digests are not there yet. readExtension takes a descriptor already
 * filled from records 1 to 5, checks the header against it and widens its values, then uses the
 * chunk count to size the digest table and the widened slice size to read the recovery block. The
 * layout constants are shared by both directions and must change together.
 */
#include "core/DescriptorExtension.h"

#include "core/LittleEndian.h"
#include "core/RecoveryBlock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace quarvel::core {

namespace {

// The explicit length keeps the closing zero byte in the marker; built from the literal alone, the
// view would stop before it and hold 7 bytes.
constexpr std::string_view kMarker{"QVRLEXT\0", 8};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kAlgorithmXxh3_128 = 1;
constexpr std::size_t kValuesOffset = 16;
constexpr std::size_t kHeaderLength = kValuesOffset + 4 * 8;

} // namespace

std::int64_t descriptorLength(std::int64_t chunkCount,
                              const std::optional<RecoveryLayout>& recovery)
{
    // Without recovery chunks the length ends just before the record where a recovery block would
    // begin. With them, the block is rounded up to whole records: one byte takes one record, and
    // kRecord + 1 bytes take two.
    constexpr std::int64_t kRecord = RecordFile::kRecordLength;
    const std::int64_t blockBytes = recovery ? recoveryBlockLength(*recovery) : 0;
    return kRecord * (recoveryBlockRecord(chunkCount) - 1 + (blockBytes + kRecord - 1) / kRecord);
}

Status writeExtensionHeader(RecordFile& file, const Descriptor& header)
{
    // Zeroed first, so that bytes 12 to 15, which nothing below fills, are stored as zeros.
    std::array<std::byte, kHeaderLength> bytes{};
    std::memcpy(bytes.data(), kMarker.data(), kMarker.size());
    putLittleEndian(&bytes[8], kVersion, 2);
    putLittleEndian(&bytes[10], kAlgorithmXxh3_128, 2);
    // This order is the format: the four values land at offsets 16, 24, 32 and 40, and takeValues
    // lists its fields in the same order.
    const std::int64_t values[] = {header.length, header.sliceSize, header.lastChunkLength,
                                   header.chunkCount};
    for (std::size_t i = 0; i < std::size(values); ++i)
        putLittleEndian(&bytes[kValuesOffset + 8 * i], static_cast<std::uint64_t>(values[i]), 8);
    return file.writeBytes(kExtensionRecord, bytes);
}

Status writeExtensionDigests(RecordFile& file, const SetDigests& digests,
                             const std::optional<RecoveryChunks>& recovery)
{
    if (Status whole = file.writeBytes(kWholeDigestRecord, digests.whole); !whole)
        return whole;
    // Gathered into one buffer so that the digests lie packed across record boundaries and go out
    // in a single write.
    std::vector<std::byte> table;
    table.reserve(digests.chunks.size() * sizeof(Digest128));
    for (const Digest128& digest : digests.chunks)
        table.insert(table.end(), digest.begin(), digest.end());
    if (Status written = file.writeBytes(kChunkDigestsRecord, table); !written)
        return written;
    return recovery ? writeRecoveryBlock(file, *recovery) : Status{};
}

namespace {

Error disagreement(const std::string& path, const std::string& what)
{
    return Error::invalid(path, "its extension disagrees with its records: " + what);
}

// The values of record 6 laid over the records' own, unless they contradict
// them or are negative. Record 3 keeps its own value.
Status takeValues(const std::array<std::byte, kHeaderLength>& header, const std::string& path,
                  Descriptor& descriptor)
{
    const char* names[] = {"length", "slice size", "last chunk length", "chunk count"};
    // A disagreement found at a later field leaves the earlier ones already replaced, so a caller
    // must not use the descriptor after an error.
    std::int64_t* const fields[] = {&descriptor.length, &descriptor.sliceSize,
                                    &descriptor.lastChunkLength, &descriptor.chunkCount};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const auto value =
            static_cast<std::int64_t>(getLittleEndian(&header[kValuesOffset + 8 * i], 8));
        if (value < 0)
            return disagreement(path, std::string("the ") + names[i] + " is negative");
        // The count is told apart by its address because its rule differs: 0 is accepted beside
        // any count that is not negative. The other fields must equal what their record can hold,
        // so a length of 5,000,000,000 agrees with a record of -1 and then replaces it.
        const bool isCount = fields[i] == &descriptor.chunkCount;
        // Record 3 stays 0 until the slice finishes.
        const bool agrees =
            isCount ? (*fields[i] == 0 || *fields[i] == value) : *fields[i] == fittedRecord(value);
        if (!agrees)
            return disagreement(path, std::string("the ") + names[i] + " " + std::to_string(value) +
                                          " against " + std::to_string(*fields[i]));
        if (!isCount)
            *fields[i] = value;
    }
    return {};
}

} // namespace

Status readExtension(RecordFile& file, Descriptor& descriptor)
{
    const std::string& path = file.path();
    auto length = file.length();
    if (!length)
        return length.error();
    const std::int64_t extensionStart = (kExtensionRecord - 1) * RecordFile::kRecordLength;
    // Exactly the five records: a set of a writer without digests. Anything
    // longer carries an extension, and one that cannot be read is damage,
    // never a reason to skip the digests.
    if (length.value() <= extensionStart)
        return {};
    if (length.value() < extensionStart + static_cast<std::int64_t>(kHeaderLength))
        return Error::invalid(path, "the descriptor is damaged: its extension is cut short");
    std::array<std::byte, kHeaderLength> header{};
    if (Status read = file.readBytes(kExtensionRecord, header); !read)
        return read;
    if (std::memcmp(header.data(), kMarker.data(), kMarker.size()) != 0 ||
        getLittleEndian(&header[8], 2) != kVersion ||
        getLittleEndian(&header[10], 2) != kAlgorithmXxh3_128)
        return Error::invalid(path, "the descriptor is damaged: record 6 is no extension "
                                    "of a known kind");
    // The record's count, not the extension's, decides below whether the slice finished.
    const std::int64_t recordedCount = descriptor.chunkCount;
    if (Status taken = takeValues(header, path, descriptor); !taken)
        return taken;
    // An unfinished slice wrote no digests; the reader says it did not finish.
    if (recordedCount == 0)
        return {};
    // Record 3, already bounded by the reader, and the extension's count agree.
    const std::int64_t count = recordedCount;
    SetDigests digests;
    digests.chunks.resize(static_cast<std::size_t>(count));
    std::vector<std::byte> table(digests.chunks.size() * sizeof(Digest128));
    Status read = file.readBytes(kWholeDigestRecord, digests.whole);
    if (read)
        read = file.readBytes(kChunkDigestsRecord, table);
    if (!read)
        return Error::invalid(path, "the digests of its " + std::to_string(count) +
                                        " chunks are cut short");
    for (std::size_t i = 0; i < digests.chunks.size(); ++i)
        std::memcpy(digests.chunks[i].data(), &table[i * sizeof(Digest128)], sizeof(Digest128));
    // Stored before the recovery block is read, so an error from there leaves the digests in the
    // descriptor. The slice size passed on is the 64-bit one that takeValues put in place.
    descriptor.digests = std::move(digests);
    auto recovery = readRecoveryBlock(file, count, descriptor.sliceSize);
    if (!recovery)
        return recovery.error();
    descriptor.recovery = std::move(recovery.value());
    return {};
}

} // namespace quarvel::core
