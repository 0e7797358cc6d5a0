/*
 * Turns a chunk set's descriptor into checked values and back, and holds the naming rules both
 * directions share. Reading goes from readDescriptor, which decodes and checks the name, the
 * 32-bit values and the extension, to checkRebuildable, whose arithmetic expectedChunkLength then
 * relies on. Writing goes through a DescriptorWriter in a fixed order: create, writeHeader, then
 * complete, which records the chunk count last. NameIndex stands apart from both and answers
 * lookups from a directory listing taken once.
 */
#include "core/ChunkSet.h"

#include "core/DescriptorExtension.h"
#include "core/TextCase.h"
#include "core/TextEncoding.h"
#include "core/WindowsNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace quarvel::core {

std::string chunkName(int number)
{
    return kChunkPrefix + std::to_string(number);
}

std::string recoveryName(int number)
{
    return kRecoveryPrefix + std::to_string(number);
}

std::int64_t numberInName(std::string_view prefix, std::string_view name)
{
    if (!name.starts_with(prefix))
        return 0;
    const std::string_view digits = name.substr(prefix.size());
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars alone would take a minus sign or a leading zero, so the first digit must also be
    // 1 to 9, and the parse must reach the end of the name. "chunk12" gives 12; "chunk012",
    // "chunk-3" and "chunk12a" give 0, as does a number too large for 64 bits.
    const bool plain = !digits.empty() && digits.front() >= '1' && digits.front() <= '9';
    return plain && error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

std::string encodeRecordName(const std::string& utf8Name)
{
    // Windows-1252 bytes that happen to be valid UTF-8 ("Ã©") would come back
    // as another name; such a name travels as UTF-8 instead.
    const auto single = utf8ToWindows1252(utf8Name);
    // For "é" the single byte E9 is not valid UTF-8, so it decodes through Windows-1252 to "é"
    // again and is kept. "Ã©" becomes C3 A9, which decodes as "é", so the comparison fails.
    if (single && decodeRecordName(*single) == utf8Name)
        return *single;
    return utf8Name;
}

std::string decodeRecordName(const std::string& bytes)
{
    return isValidUtf8(bytes) ? bytes : windows1252ToUtf8(bytes);
}

namespace {

bool isControl(char c)
{
    // char may be signed, and then bytes from 0x80 up would compare as less than 0x20, making
    // accented letters look like controls.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The length of the C1 control (U+0080 to U+009F) or bidirectional
// embedding, override or isolate (U+202A to U+202E, U+2066 to U+2069) whose
// UTF-8 bytes start at i, else 0: shown, they make a name read as another.
std::size_t invisibleControlAt(const std::string& name, std::size_t i)
{
    // Past the end this yields 0, which fits none of the ranges below, so a sequence cut off by
    // the end of the name is not matched.
    const auto byte = [&name](std::size_t at) {
        return at < name.size() ? static_cast<unsigned char>(name[at]) : 0;
    };
    const unsigned a = byte(i);
    const unsigned b = byte(i + 1);
    const unsigned c = byte(i + 2);
    if (a == 0xC2 && b >= 0x80 && b <= 0x9F)
        return 2;
    if (a == 0xE2 &&
        ((b == 0x80 && c >= 0xAA && c <= 0xAE) || (b == 0x81 && c >= 0xA6 && c <= 0xA9)))
        return 3;
    return 0;
}

bool holdsInvisibleControl(const std::string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (invisibleControlAt(name, i) > 0)
            return true;
    }
    return false;
}

} // namespace

bool isNameOfTheSet(const std::string& name)
{
    for (const char* own : {kDescriptorName, kSplicerName, kWindowsSplicerName, kLinksPageName}) {
        if (equalIgnoringAsciiCase(name, own))
            return true;
    }
    // Looser than numberInName: leading zeros, 0 and any case count too, so "CHUNK007" is taken as
    // the set's own. A bare "chunk" is not, since at least one digit must follow.
    const auto isNumbered = [&name](std::string_view prefix) {
        return name.size() > prefix.size() &&
               equalIgnoringAsciiCase(std::string_view(name).substr(0, prefix.size()), prefix) &&
               std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    return isNumbered(kChunkPrefix) || isNumbered(kRecoveryPrefix);
}

std::optional<std::string> brokenNameRule(const std::string& name)
{
    if (name.empty())
        return "the name is empty";
    if (name == "." || name == "..")
        return "the name \"" + name + "\" names a folder";
    // Control characters never name a file that the slicer wrote, and shown
    // on a terminal they would steer it.
    if (std::any_of(name.begin(), name.end(), isControl) || holdsInvisibleControl(name))
        return std::string("the name holds a control character");
    // The messages from here on quote the name, so the control character check has to come before
    // them; its own message leaves the name out.
    if (name.find_first_of("/\\") != std::string::npos)
        return "the name \"" + name + "\" holds a path separator";
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "the name \"" + name + "\" starts with a drive";
    if (name.starts_with('.'))
        return "the name \"" + name + "\" starts with \".\", which hides a file";
    if (isNameOfTheSet(name))
        return "the name \"" + name + "\" is the name of a file of the chunk set";
#ifdef _WIN32
    if (auto windows = brokenWindowsNameRule(name))
        return windows;
#endif
    return std::nullopt;
}

std::optional<std::string> brokenWrittenNameRule(const std::string& name)
{
    if (auto broken = brokenNameRule(name))
        return broken;
    return brokenNameRule(decodeRecordName(encodeRecordName(name)));
}

std::string writtenSafeName(const std::string& name)
{
    const std::string read = decodeRecordName(encodeRecordName(name));
    std::string safe;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (const std::size_t invisible = invisibleControlAt(read, i); invisible > 0) {
            safe += '_';
            // The loop adds the last step itself, so the whole sequence becomes one underscore:
            // "a", U+202E, "b" gives "a_b".
            i += invisible - 1;
        } else {
            const bool unsafe = isControl(read[i]) || read[i] == '/' || read[i] == '\\';
            safe += unsafe ? '_' : read[i];
        }
    }
    if (safe.starts_with('.'))
        safe[0] = '_';
    // Replacing characters cannot mend every broken rule: "chunk1" and "C:a" come through
    // unchanged, still break one, and give an empty result.
    return brokenWrittenNameRule(safe) ? std::string() : safe;
}

Status checkBareName(const std::string& name, const std::string& descriptorPath)
{
    if (const auto broken = brokenNameRule(name))
        return Error::invalid(descriptorPath, "the original file cannot be rebuilt: " + *broken +
                                                  "; a chunk set must name a plain file in its "
                                                  "own folder");
    return {};
}

Result<DescriptorWriter> DescriptorWriter::create(const std::string& path)
{
    auto file = RecordFile::openForUpdate(path);
    if (!file)
        return file.error();
    return DescriptorWriter(std::move(file.value()));
}

std::int32_t fittedRecord(std::int64_t value)
{
    // 2147483647 is stored as it is; 2147483648 becomes -1.
    return value <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(value)
                                                             : -1;
}

Status DescriptorWriter::writeHeader(const Descriptor& header)
{
    const std::string encoded = encodeRecordName(header.name);
    // Checked before the first write, so a name that is too long leaves the file's records as they
    // were.
    if (encoded.size() > RecordFile::kMaxStringLength)
        return Error::invalid(header.name, "the file name takes " + std::to_string(encoded.size()) +
                                               " bytes; the descriptor holds at most " +
                                               std::to_string(RecordFile::kMaxStringLength));
    m_chunkCount = header.chunkCount;
    Status status = m_file.writeString(1, encoded);
    if (status)
        status = m_file.writeInt32(2, fittedRecord(header.length));
    if (status)
        status = m_file.writeInt32(4, fittedRecord(header.sliceSize));
    if (status)
        status = m_file.writeInt32(5, fittedRecord(header.lastChunkLength));
    if (status)
        status = writeExtensionHeader(m_file, header);
    return status;
}

Status DescriptorWriter::complete(const SetDigests& digests,
                                  const std::optional<RecoveryChunks>& recovery)
{
    // m_chunkCount is 0 until writeHeader sets it, so calling this first fails for any set that
    // has digests.
    if (static_cast<std::int64_t>(digests.chunks.size()) != m_chunkCount)
        return Error::invalid(m_file.path(),
                              "the set has " + std::to_string(m_chunkCount) + " chunks but " +
                                  std::to_string(digests.chunks.size()) + " digests");
    if (Status written = writeExtensionDigests(m_file, digests, recovery); !written)
        return written;
    if (Status written = m_file.writeInt32(3, fittedRecord(m_chunkCount)); !written)
        return written;
    return m_file.close();
}

Status checkRebuildable(const Descriptor& descriptor, const std::string& descriptorPath)
{
    // No chunks is right only for an empty original, which needs none to be rebuilt.
    if (descriptor.chunkCount == 0) {
        if (descriptor.length == 0)
            return {};
        return Error::invalid(descriptorPath,
                              "the slice of " + descriptor.name + " did not finish");
    }
    const std::int64_t n = descriptor.chunkCount;
    const std::int64_t s = descriptor.sliceSize;
    const std::int64_t r = descriptor.lastChunkLength;
    // What the chunks before the last must hold together. With length 250, n 3, s 100 and r 50 it
    // is 200, which divides by 2 into 100, so the values agree. One chunk alone needs 0 here, and
    // testing n == 1 first also keeps the divisor n - 1 from being 0.
    const std::int64_t full = descriptor.length - r;
    // (n - 1) * s + r == length, by division: 64-bit values from outside
    // must not overflow.
    const bool addsUp =
        r >= 0 && full >= 0 &&
        (n == 1 ? full == 0 : s > 0 && r < s && full % (n - 1) == 0 && full / (n - 1) == s);
    if (!addsUp)
        return Error::invalid(descriptorPath, "its chunk lengths (" + std::to_string(n - 1) +
                                                  " of " + std::to_string(s) +
                                                  " bytes and one of " + std::to_string(r) +
                                                  ") do not add up to the original's " +
                                                  std::to_string(descriptor.length) + " bytes");
    return {};
}

std::int64_t expectedChunkLength(const Descriptor& descriptor, std::int64_t chunk)
{
    // With 3 chunks, numbers 1 and 2 give sliceSize and 3 gives lastChunkLength. The range is not
    // checked here, so the caller keeps the number within 1 to N.
    return chunk < descriptor.chunkCount ? descriptor.sliceSize : descriptor.lastChunkLength;
}

namespace {

std::string folded(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), lowerAscii);
    return name;
}

} // namespace

Result<NameIndex> NameIndex::of(const std::string& directory)
{
    auto names = listNames(directory);
    if (!names)
        return names.error();
    NameIndex index;
    // find runs a binary search on this list, so it relies on listNames delivering the names in
    // ascending order.
    index.m_sorted = std::move(names.value());
    std::vector<std::pair<std::string, std::size_t>> byFolded;
    byFolded.reserve(index.m_sorted.size());
    for (std::size_t i = 0; i < index.m_sorted.size(); ++i)
        byFolded.emplace_back(folded(index.m_sorted[i]), i);
    // Sorting by (folded, position) keeps the first stored spelling first.
    std::sort(byFolded.begin(), byFolded.end());
    for (const auto& [name, position] : byFolded) {
        // "CHUNK1" at 0 and "Chunk1" at 1 both fold to "chunk1"; position 0 sorts first and is
        // kept, and the second is skipped. Both vectors grow together, so one index serves for
        // both.
        if (!index.m_foldedSorted.empty() && index.m_foldedSorted.back() == name)
            continue;
        index.m_foldedSorted.push_back(name);
        index.m_firstOfFolded.push_back(position);
    }
    return index;
}

std::string NameIndex::find(const std::string& name) const
{
    if (std::binary_search(m_sorted.begin(), m_sorted.end(), name))
        return name;
    const std::string key = folded(name);
    const auto it = std::lower_bound(m_foldedSorted.begin(), m_foldedSorted.end(), key);
    if (it == m_foldedSorted.end() || *it != key)
        return {};
    // The place in m_foldedSorted leads to the stored spelling: in a folder with only "Chunk1",
    // asking for "chunk1" misses the exact search, matches the folded key and returns "Chunk1".
    return m_sorted[m_firstOfFolded[static_cast<std::size_t>(it - m_foldedSorted.begin())]];
}

Result<Descriptor> readDescriptor(const std::string& path)
{
    auto file = RecordFile::openForReading(path);
    if (!file)
        return file.error();
    RecordFile& records = file.value();
    auto name = records.readString(1);
    if (!name)
        return name.error();
    Descriptor descriptor;
    descriptor.name = decodeRecordName(name.value());
    if (Status bare = checkBareName(descriptor.name, path); !bare)
        return bare.error();
    // Listed in record order, since the loop stores record n at index n - 2: record 3, at index 1,
    // is the chunk count.
    std::int64_t* const fields[] = {&descriptor.length, &descriptor.chunkCount,
                                    &descriptor.sliceSize, &descriptor.lastChunkLength};
    for (int record = 2; record <= 5; ++record) {
        auto value = records.readInt32(record);
        if (!value)
            return value.error();
        *fields[record - 2] = value.value();
    }
    // Bounded before the extension is read, so readExtension never gets a count outside this
    // range.
    if (descriptor.chunkCount < 0 || descriptor.chunkCount > kMaxReadableChunks)
        return Error::invalid(path, "the chunk count " + std::to_string(descriptor.chunkCount) +
                                        " lies outside 0 to " + std::to_string(kMaxReadableChunks));
    if (Status extended = readExtension(records, descriptor); !extended)
        return extended.error();
    // Tested only after the extension, because record 2 holds -1 for a length too big for 32 bits
    // and the extension carries the 64-bit value. An earlier test would refuse large originals.
    if (descriptor.length < 0)
        return Error::invalid(path, "the original length " + std::to_string(descriptor.length) +
                                        " is negative");
    if (Status closed = records.close(); !closed)
        return closed.error();
    return descriptor;
}

} // namespace quarvel::core
