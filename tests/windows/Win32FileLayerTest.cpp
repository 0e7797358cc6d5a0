// The Win32 file layer under wine: UTF-8 names through the wide calls, the
// stored spelling of a name, identities from handles, the error kinds, and
// the Windows name rules of the reader.
#include "core/ChunkSet.h"
#include "core/FileOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

using namespace quarvel::core;

namespace {

// A fresh folder under the test's working folder, which CTest makes anew.
std::string freshFolder(const std::string& name)
{
    // ASSERT_TRUE needs a function returning void, so a failure here is only recorded and the test
    // runs on. Each test passes its own folder name, which keeps their files apart.
    const auto base = currentDirectory();
    EXPECT_TRUE(base);
    const std::string folder = joinPath(base.value(), name);
    EXPECT_TRUE(createDirectory(folder)) << folder;
    return folder;
}

// Creates the file when it is missing, as the tests rely on. A failed ASSERT_TRUE leaves only this
// helper, so the calling test still goes on.
void writeText(const std::string& path, const std::string& text)
{
    auto file = BinaryFile::openForUpdate(path);
    ASSERT_TRUE(file) << file.error().describe();
    ASSERT_TRUE(file.value().write(std::as_bytes(std::span(text.data(), text.size()))));
    ASSERT_TRUE(file.value().close());
}

std::string readText(const std::string& path)
{
    auto file = BinaryFile::openForReading(path);
    EXPECT_TRUE(file) << path;
    // Without a file there is nothing to take value() from, so the caller compares against an
    // empty text.
    if (!file)
        return {};
    std::string text(static_cast<std::size_t>(file.value().currentLength().value()), '\0');
    EXPECT_TRUE(file.value().read(std::as_writable_bytes(std::span(text.data(), text.size()))));
    return text;
}

TEST(Win32FileLayerTest, Utf8NamesTravelThroughTheWideCalls)
{
    const std::string folder = freshFolder("utf8");
    // The escapes spell out the UTF-8 bytes, two for é and three for €, so the name does not
    // depend on the source file's encoding.
    const std::string name = "caf\xc3\xa9 \xe2\x82\xac.bin"; // "café €.bin"
    writeText(joinPath(folder, name), "bytes\r\n\x1a\n");
    // Binary: no line ends translated, no end-of-file mark at 0x1A.
    EXPECT_EQ(readText(joinPath(folder, name)), "bytes\r\n\x1a\n");
    const auto names = listNames(folder);
    ASSERT_TRUE(names);
    EXPECT_EQ(names.value(), std::vector<std::string>{name});
    // Five letters, CR, LF, 0x1A and LF make 9 bytes; translating each LF to CR LF would give 11.
    EXPECT_EQ(fileLength(joinPath(folder, name)).value(), 9);
}

TEST(Win32FileLayerTest, NamesAreFoundInTheirStoredSpelling)
{
    const std::string folder = freshFolder("spelling");
    writeText(joinPath(folder, "Chunk1"), "a");
    writeText(joinPath(folder, "SLICE.DAT"), "b");
    EXPECT_EQ(findNameIgnoringCase(folder, "chunk1"), "Chunk1");
    const auto index = NameIndex::of(folder);
    ASSERT_TRUE(index);
    EXPECT_EQ(index.value().find("slice.dat"), "SLICE.DAT");
    // A name that is not there gives an empty string, not an error.
    EXPECT_EQ(index.value().find("chunk2"), "");
}

TEST(Win32FileLayerTest, IdentityTellsOneFileFromTwo)
{
    const std::string folder = freshFolder("identity");
    writeText(joinPath(folder, "one"), "1");
    writeText(joinPath(folder, "two"), "2");
    const auto one = identityOf(joinPath(folder, "one"));
    ASSERT_TRUE(one);
    // Windows finds "one" under this spelling too, so both paths must give the same identity.
    EXPECT_EQ(identityOf(joinPath(folder, "ONE")).value(), one.value());
    EXPECT_NE(identityOf(joinPath(folder, "two")).value(), one.value());
    // "One" names the source itself, so this copy has to fail, while the copy to a new name below
    // succeeds.
    EXPECT_FALSE(copyFile(joinPath(folder, "one"), joinPath(folder, "One")));
    ASSERT_TRUE(copyFile(joinPath(folder, "one"), joinPath(folder, "copy")));
    EXPECT_EQ(readText(joinPath(folder, "copy")), "1");
}

TEST(Win32FileLayerTest, ErrorsKeepTheirKindAndTheSystemsReason)
{
    const std::string folder = freshFolder("errors");
    const auto missing = BinaryFile::openForReading(joinPath(folder, "missing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
    // Only the presence of a reason is checked, since the system's wording can vary with its
    // language.
    EXPECT_FALSE(missing.error().reason.empty());
    EXPECT_EQ(missing.error().path, joinPath(folder, "missing"));

    writeText(joinPath(folder, "taken"), "x");
    const auto taken = BinaryFile::createNew(joinPath(folder, "taken"));
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().kind, ErrorKind::Exists);

    // The folder exists, yet opening it as a file must fail; the error's kind is left open here.
    EXPECT_FALSE(BinaryFile::openForReading(folder));
    EXPECT_FALSE(isOrdinaryFile(folder));
    EXPECT_TRUE(isDirectory(folder));
}

TEST(Win32FileLayerTest, RenameReplacesAndRemoveRemoves)
{
    const std::string folder = freshFolder("rename");
    writeText(joinPath(folder, "new"), "new");
    writeText(joinPath(folder, "old"), "old");
    // The target already exists, so this passes only if renaming replaces it.
    ASSERT_TRUE(renameFile(joinPath(folder, "new"), joinPath(folder, "old")));
    EXPECT_EQ(readText(joinPath(folder, "old")), "new");
    ASSERT_TRUE(removeFile(joinPath(folder, "old")));
    // Empty proves two things: the rename left no "new" behind, and the removal took "old".
    EXPECT_TRUE(listNames(folder).value().empty());
    EXPECT_EQ(removeFile(joinPath(folder, "old")).error().kind, ErrorKind::NotFound);
}

TEST(Win32FileLayerTest, ReaderRefusesNamesWindowsCannotHold)
{
    // In turn: a colon that would open an alternate stream, a device name that stays reserved with
    // an extension, a trailing dot that Windows strips, and a wildcard.
    for (const char* name : {"movie.avi:stream", "NUL.txt", "report.", "what?"}) {
        const auto broken = brokenNameRule(name);
        EXPECT_TRUE(broken) << name;
    }
    // Blanks and letters beyond ASCII must pass, or ordinary names would be refused.
    EXPECT_FALSE(brokenNameRule("Holiday Film.avi"));
    EXPECT_FALSE(brokenNameRule("caf\xc3\xa9.txt"));
}

TEST(Win32FileLayerTest, ProgramFolderHoldsTheProgram)
{
    const auto folder = programDirectory();
    ASSERT_TRUE(folder);
    // The name looked for is this test's own executable, so it has to change along with the build
    // target's name.
    EXPECT_FALSE(findNameIgnoringCase(folder.value(), "Win32FileLayerTest.exe").empty())
        << folder.value();
}

} // namespace
