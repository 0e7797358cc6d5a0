#pragma once

#include "core/ContentDigest.h"
#include "core/Error.h"
#include "core/FileOps.h"
#include "core/RecoveryLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The chunk set on disk: chunk1 .. chunkN and the descriptor "slice.dat" of
// five 64-byte records (name, length, chunk count, slice size, last chunk).
// It is the only contract between the slicer and Mendrel. Records 6 and on,
// which older readers never read, carry the 64-bit values and the content
// digests (see DescriptorExtension.h).
namespace quarvel::core {

inline constexpr const char* kDescriptorName = "slice.dat";
// The rebuild programs that travel with a set, and the page of its links.
inline constexpr const char* kSplicerName = "Mendrel";
inline constexpr const char* kWindowsSplicerName = "Mendrel.exe";
inline constexpr const char* kLinksPageName = "links.htm";
// The writer's prefix; readers look names up without regard to case.
inline constexpr const char* kChunkPrefix = "chunk";
inline constexpr const char* kRecoveryPrefix = "recovery";
// Highest chunk count a writer may record: its 16-bit counter must still hold
// N + 1. Readers accept counts up to kMaxReadableChunks.
inline constexpr int kMaxWritableChunks = 32766;
inline constexpr int kMaxReadableChunks = 32767;

std::string chunkName(int number);    // "chunk" + number
std::string recoveryName(int number); // "recovery" + number
// The number in name when it is prefix and a number as chunkName and
// recoveryName write it ("chunk12": no sign, no leading zero), else 0.
std::int64_t numberInName(std::string_view prefix, std::string_view name);

// The digests a set carries: of the whole original and of every chunk.
struct SetDigests
{
    Digest128 whole{};
    std::vector<Digest128> chunks; // chunk i at index i - 1
};

struct Descriptor
{
    std::string name; // the original's bare file name, UTF-8
    std::int64_t length = 0;
    std::int64_t chunkCount = 0; // 0 while the slice has not finished
    std::int64_t sliceSize = 0;
    std::int64_t lastChunkLength = 0;
    std::optional<SetDigests> digests;      // none in a set of an older writer
    std::optional<RecoveryChunks> recovery; // none in a set without recovery chunks
};

// Record 1 bytes for a UTF-8 name: Windows-1252 when every character has a
// place there, the UTF-8 bytes otherwise.
std::string encodeRecordName(const std::string& utf8Name);
// UTF-8 for record 1 bytes: taken as UTF-8 when they are valid UTF-8,
// as Windows-1252 otherwise.
std::string decodeRecordName(const std::string& bytes);

// Whether name is one of the set's own files in any case: "chunk" or
// "recovery" and a number, slice.dat, Mendrel, Mendrel.exe, links.htm.
bool isNameOfTheSet(const std::string& name);

// The one rule for the original's name, which the slicer applies before it
// writes and every reader before it rebuilds: a plain, visible file name in
// its own folder. Says which rule the name breaks, or nothing.
std::optional<std::string> brokenNameRule(const std::string& name);

// brokenNameRule for a name a writer puts in record 1, as every reader will
// read it back: bytes that are neither UTF-8 nor Windows-1252 text come back
// as other characters.
std::optional<std::string> brokenWrittenNameRule(const std::string& name);

// A name close to name that brokenWrittenNameRule lets pass: as the readers
// read it, with each control character and separator made "_" and a leading
// "." too; empty where no such change makes one.
std::string writtenSafeName(const std::string& name);

// brokenNameRule as an Invalid error of the descriptor at descriptorPath.
Status checkBareName(const std::string& name, const std::string& descriptorPath);

// Writes the descriptor in the writer's order: header first (records 1, 2, 4
// and 5, and the extension's values), the digests and the chunk count
// (record 3) last, when the set is complete.
class DescriptorWriter
{
public:
    static Result<DescriptorWriter> create(const std::string& path);
    // Everything but record 3 and the digests. A 32-bit record whose value
    // does not fit holds -1, which older readers refuse. Fails, writing
    // nothing, when the encoded name exceeds 62 bytes.
    Status writeHeader(const Descriptor& header);
    // The digests and the recovery block, then record 3 (header.chunkCount),
    // then closes the file: only now is the set complete.
    Status complete(const SetDigests& digests,
                    const std::optional<RecoveryChunks>& recovery = std::nullopt);

private:
    explicit DescriptorWriter(RecordFile file) : m_file(std::move(file)) {}
    RecordFile m_file;
    std::int64_t m_chunkCount = 0;
};

// A reader's check that the set can be rebuilt as described: the slice
// finished (record 3 is not 0 for a file with bytes), and the chunk lengths
// add up to the original's (N - 1 chunks of S bytes and a last one of R < S).
Status checkRebuildable(const Descriptor& descriptor, const std::string& descriptorPath);
// What a 32-bit record holds for value: the value, or -1 when it does not
// fit (which every reader of records 1 to 5 alone refuses).
std::int32_t fittedRecord(std::int64_t value);
// The length chunk (1 to N) must have in a set that passed checkRebuildable.
std::int64_t expectedChunkLength(const Descriptor& descriptor, std::int64_t chunk);

// The names of a folder, looked up as a reader does: the exact spelling
// asked for wins, else the first name in sorted order that differs only in
// case. Built from one listing, so a lookup costs no system call.
class NameIndex
{
public:
    static Result<NameIndex> of(const std::string& directory);
    // The stored spelling, or empty when no name matches.
    std::string find(const std::string& name) const;

private:
    std::vector<std::string> m_sorted;        // as stored, sorted by bytes
    std::vector<std::string> m_foldedSorted;  // lower-cased, sorted, unique
    std::vector<std::size_t> m_firstOfFolded; // index into m_sorted per folded name
};

// Reads and checks a descriptor from outside: a bad name, a negative length,
// a chunk count outside 0..32767 or an extension that disagrees with the
// records is Invalid and nothing else is done.
Result<Descriptor> readDescriptor(const std::string& path);

} // namespace quarvel::core
