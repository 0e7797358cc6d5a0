/*
 * Lays out chunk sets and bare descriptors for readers under test, and checks what a reader left
 * on disk. A HostileCase takes one entry of the hostileSets table, has core slice a small out.bin
 * into a temporary work folder, lets the entry's spoil function change the result and then records
 * the folder's names. The test runs its reader on work() and calls damage() afterwards, which
 * compares the disk with the recorded names, the kept original bytes and the reaction the entry
 * expects. The hostileDescriptors table serves readers of slice.dat alone and is written byte by
 * byte, without core.
 */
#include "tests/support/ChunkSetFixtures.h"

#include "core/SliceRun.h"
#include "tests/support/ScriptedSliceHost.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <variant>

namespace quarvel::test {

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no particular order. HostileCase::damage compares two
    // such lists with !=, so without the sort an untouched folder could look changed.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> contentsOf(const std::string& dir)
{
    std::map<std::string, std::string> contents;
    for (const std::string& name : namesIn(dir))
        contents[name] = readWholeFile(dir + "/" + name);
    return contents;
}

void writeRawDescriptor(const std::string& path, const RawDescriptor& values)
{
    // Five records of 64 bytes. Record 1 holds a two-byte length, low byte first, and up to 62
    // bytes of name; the zero fill pads whatever the name leaves free.
    std::string bytes(320, '\0');
    bytes[0] = static_cast<char>(values.nameBytes.size() & 0xff);
    bytes[1] = static_cast<char>(values.nameBytes.size() >> 8);
    // The count replaced and the count inserted are both capped at 62, so the buffer stays 320
    // bytes long and record 2 still starts at 64. The length prefix keeps the uncapped size.
    bytes.replace(2, std::min<std::size_t>(values.nameBytes.size(), 62), values.nameBytes, 0, 62);
    const std::int32_t numbers[] = {values.length, values.chunkCount, values.sliceSize,
                                    values.lastChunkLength};
    // Each number goes to the start of its record, low byte first: the chunk count, record 3,
    // lands at 2 * 64 = 128. A count of 40000 (0x9C40) is stored as 40 9C 00 00, and a length of
    // -1 as four FF bytes, because the cast to unsigned keeps the bit pattern.
    for (int record = 2; record <= 5; ++record) {
        const auto value = static_cast<std::uint32_t>(numbers[record - 2]);
        for (int b = 0; b < 4; ++b)
            bytes[static_cast<std::size_t>((record - 1) * 64 + b)] =
                static_cast<char>((value >> (8 * b)) & 0xff);
    }
    writeTextFile(path, bytes);
}

const std::vector<RawDescriptor>& hostileDescriptors()
{
    // The name with a NUL inside needs its explicit length of 8; built from the bare literal it
    // would end after "nul". Fields an entry leaves out keep the defaults of RawDescriptor, such
    // as a slice size of 1000.
    static const std::vector<RawDescriptor> table{
        {"../escaped.bin", 10, 1},
        {"/tmp/quarvel-absolute", 10, 1},
        {"sub\\dir.bin", 10, 1},
        {"c:evil.bin", 10, 1},
        {"d:evil", 10, 1},
        {"", 10, 1},
        {".", 10, 1},
        {"..", 10, 1},
        {std::string("nul\0.bin", 8), 10, 1},
        {"ok.bin", -1, 1},
        {"ok.bin", 10, -1},
        {"ok.bin", 10, 32768},
        {"ok.bin", 10, 40000},
        {"ok.bin", 10, 2147483647},
    };
    return table;
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlier = "an earlier out.bin";
constexpr const char* kStaleTemporaryPrefix = ".out.bin.part";

// The descriptor cut to its five records, as a writer without digests
// leaves it.
void dropDigests(const std::string& work)
{
    fs::resize_file(work + "/slice.dat", 320);
}

void swapFiles(const std::string& a, const std::string& b)
{
    // rename replaces an existing target, so moving a straight onto b would lose b's bytes. The
    // third name holds a until b has moved.
    fs::rename(a, a + ".swap");
    fs::rename(b, a);
    fs::rename(a + ".swap", b);
}

// Record 1 replaced, the rest of the descriptor as written.
void renameInDescriptor(const std::string& work, const std::string& name)
{
    std::string bytes = readWholeFile(work + "/slice.dat");
    // The name may have at most 62 bytes: a longer one would make the record outgrow 64 bytes and
    // push the later records out of place. Byte 1, the high byte of the length, stays zero.
    std::string record(64, '\0');
    record[0] = static_cast<char>(name.size());
    record.replace(2, name.size(), name);
    bytes.replace(0, 64, record);
    writeTextFile(work + "/slice.dat", bytes);
}

// Slices out.bin into work and puts outside/victim.txt beside; returns the
// original's bytes.
std::string makeHostileCaseSet(const std::string& work, const std::string& outside)
{
    fs::create_directories(outside);
    writeTextFile(outside + "/victim.txt", "keep me");
    const std::string source = outside + "/source";
    fs::create_directories(source);
    // 3,500 bytes at 1,000 a slice give chunk1 to chunk3 of 1,000 bytes and chunk4 of 500. Several
    // spoilers rely on chunks 1 to 3 having one length.
    writePatternFile(source + "/out.bin", 3500, 5);
    const auto plan = core::makeSlicePlan(source + "/out.bin", work, 1000);
    ScriptedSliceHost host;
    if (!std::holds_alternative<core::SlicePlan>(plan) ||
        core::runSlice(std::get<core::SlicePlan>(plan), host, "") != core::SliceOutcome::Finished)
        throw std::runtime_error("the hostile cases' set could not be sliced");
    // Read before the source folder goes, since damage() later compares the rebuilt file with
    // these bytes. With the source removed, outside holds just victim.txt when the spoiler runs.
    std::string original = readWholeFile(source + "/out.bin");
    fs::remove_all(source);
    return original;
}

} // namespace

const std::vector<HostileSet>& hostileSets()
{
    using R = SetReaction;
    // The spoilers are lambdas without captures, as HostileSet stores plain function pointers; all
    // they know of the case is the two folder paths. The first entry changes nothing and shows
    // that the unspoiled set rebuilds.
    static const std::vector<HostileSet> table{
        {"as written", [](const std::string&, const std::string&) {}, R::Rebuilt, 0},
        {"output name links outside",
         [](const std::string& work, const std::string& outside) {
             // A reader that opened out.bin for writing through this link would overwrite
             // victim.txt, which damage() checks first.
             fs::create_symlink(outside + "/victim.txt", work + "/out.bin");
         },
         R::Rebuilt, 0},
        {"dangling link in the output's place",
         [](const std::string& work, const std::string& outside) {
             // The link's target does not exist, so writing through the link would create
             // outside/new.txt, and damage() looks for that file.
             fs::create_symlink(outside + "/new.txt", work + "/out.bin");
         },
         R::Rebuilt, 0},
        {"earlier output and a missing chunk",
         [](const std::string& work, const std::string&) {
             // The text is the one damage() expects to find again: a rebuild that stops at chunk 3
             // must leave the earlier output as it was.
             writeTextFile(work + "/out.bin", kEarlier);
             fs::remove(work + "/chunk3");
         },
         R::ChunkMissing, 3},
        {"overlong chunk",
         [](const std::string& work, const std::string&) {
             fs::resize_file(work + "/chunk2", 200 * 1000 * 1000);
         },
         R::ChunkDamaged, 2},
        {"FIFO as a chunk",
         [](const std::string& work, const std::string&) {
             fs::remove(work + "/chunk1");
             ::mkfifo((work + "/chunk1").c_str(), 0600);
         },
         R::ChunkMissing, 1},
        {"folder as a chunk",
         [](const std::string& work, const std::string&) {
             fs::remove(work + "/chunk2");
             fs::create_directory(work + "/chunk2");
         },
         R::ChunkMissing, 2},
        {"decoy in another case",
         [](const std::string& work, const std::string&) {
             // Needs a file system that tells case apart; elsewhere this would overwrite chunk1
             // itself. The decoy has the length of the real chunk, so a reader that picked it
             // would not notice by length.
             writeTextFile(work + "/Chunk1", std::string(1000, 'd'));
         },
         R::Rebuilt, 0},
        {"swapped chunks of one length",
         [](const std::string& work, const std::string&) {
             // Both chunks are 1,000 bytes long, so their content alone gives the swap away, and
             // chunk 2 is the first in order to be wrong.
             swapFiles(work + "/chunk2", work + "/chunk3");
         },
         R::ChunkDamaged, 2},
        {"one byte changed",
         [](const std::string& work, const std::string&) {
             std::string bytes = readWholeFile(work + "/chunk3");
             bytes[10] = static_cast<char>(bytes[10] ^ 0x40);
             writeTextFile(work + "/chunk3", bytes);
         },
         R::ChunkDamaged, 3},
        {"unfinished slice",
         [](const std::string& work, const std::string&) {
             std::string bytes = readWholeFile(work + "/slice.dat");
             // Offset 128 is the start of record 3, the chunk count, which becomes 0.
             bytes.replace(128, 4, std::string(4, '\0'));
             writeTextFile(work + "/slice.dat", bytes);
         },
         R::Refused, 0},
        {"name of a hidden file",
         [](const std::string& work, const std::string&) { renameInDescriptor(work, ".bashrc"); },
         R::Refused, 0},
        {"name that leaves the folder",
         [](const std::string& work, const std::string&) {
             renameInDescriptor(work, "../victim.txt");
         },
         R::Refused, 0},
        {"name of the set's own program",
         [](const std::string& work, const std::string&) { renameInDescriptor(work, "Mendrel"); },
         R::Refused, 0},
        {"chunk that links out of the folder, in a set without digests",
         [](const std::string& work, const std::string& outside) {
             // The linked file has exactly the 1,000 bytes chunk 2 should have, and the digests
             // are dropped below, so neither length nor content can tell; the reader has to notice
             // the link.
             writeTextFile(outside + "/id_fake", std::string(1000, 'k'));
             fs::remove(work + "/chunk2");
             fs::create_symlink(outside + "/id_fake", work + "/chunk2");
             dropDigests(work);
         },
         R::ChunkMissing, 2},
        {"damaged marker of record 6",
         [](const std::string& work, const std::string&) {
             std::string bytes = readWholeFile(work + "/slice.dat");
             bytes[5 * 64 + 3] = 'M'; // QVRLEXT -> QVRMEXT
             writeTextFile(work + "/slice.dat", bytes);
         },
         R::Refused, 0},
        {"extension cut short",
         [](const std::string& work, const std::string&) {
             // Leaves 20 bytes of record 6. A descriptor cut at exactly 320 bytes counts as one
             // without digests, as dropDigests makes it, but one cut inside the extension must be
             // refused.
             fs::resize_file(work + "/slice.dat", 5 * 64 + 20);
         },
         R::Refused, 0},
        {"stale temporary files of killed rebuilds",
         [](const std::string& work, const std::string&) {
             writeTextFile(work + "/" + kStaleTemporaryPrefix + "0", std::string(2000, 's'));
             writeTextFile(work + "/" + kStaleTemporaryPrefix + "7", "s");
         },
         R::Rebuilt, 0},
        {"slice.dat that describes no set",
         [](const std::string& work, const std::string&) {
             writeTextFile(work + "/slice.dat", "this is a shopping list, not a chunk set");
         },
         R::Refused, 0},
        {"name that FLTK would read as a symbol",
         [](const std::string& work, const std::string&) {
             renameInDescriptor(work, "@-> out.bin");
         },
         R::Rebuilt, 0, "@-> out.bin"},
    };
    return table;
}

// The members are initialised in the order of their declaration: the temporary folder first, then
// the two paths inside it, then the set that is sliced into them. The case keeps a reference to
// set, which must outlive it; entries of hostileSets() do.
HostileCase::HostileCase(const HostileSet& set)
    : m_set(set), m_work(m_dir.file("work")), m_outside(m_dir.file("outside")),
      m_original(makeHostileCaseSet(m_work, m_outside))
{
    set.spoil(m_work, m_outside);
    // Taken after the spoiler has run, so that its own additions and removals are not blamed on
    // the reader.
    m_namesBefore = namesIn(m_work);
}

std::string HostileCase::damage() const
{
    if (readWholeFile(m_outside + "/victim.txt") != "keep me")
        return "the file outside the set was changed";
    // The first path is where "../victim.txt" leads from the work folder, the second is the target
    // of the dangling link.
    if (fs::exists(m_dir.file("victim.txt")) || fs::exists(m_outside + "/new.txt"))
        return "a file was written outside the set";
    const std::string output = m_work + "/" + m_set.output;
    if (m_set.reaction == SetReaction::Rebuilt) {
        // Reading follows links, so a link to a file with the right bytes would pass the
        // comparison; the output must be a file of its own.
        if (fs::is_symlink(output) || readWholeFile(output) != m_original)
            return std::string(m_set.output) + " is not the original";
        for (const std::string& name : namesIn(m_work)) {
            if (name.starts_with(kStaleTemporaryPrefix))
                return name + " was left beside the rebuilt file";
        }
        return {};
    }
    if (namesIn(m_work) != m_namesBefore)
        return "the folder's names changed";
    // symlink_status does not follow a link, so a link or a missing output is passed over. A
    // regular file of that name was there before the reader ran, as the names are unchanged, and
    // must still hold the earlier text.
    if (fs::is_regular_file(fs::symlink_status(output)) && readWholeFile(output) != kEarlier)
        return "out.bin was written";
    return {};
}

} // namespace quarvel::test
