#include "core/SlicePlan.h"
#include "core/ChunkSet.h"
#include "core/WindowsNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace quarvel::core;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;

namespace {

TEST(SlicePlanTest, WorkedExamples)
{
    const struct
    {
        std::int64_t length, size, full, remainder, count;
    } cases[] = {{25000, 10000, 2, 5000, 3},
                 {20000, 10000, 2, 0, 3},
                 {10000, 10000, 1, 0, 2},
                 {1, 1, 1, 0, 2},
                 {32765, 1, 32765, 0, 32766}};
    TempDir dir;
    for (const auto& c : cases) {
        writePatternFile(dir.file("Movie.AVI"), c.length);
        auto made = makeSlicePlan(dir.file("Movie.AVI"), dir.file("work/"), c.size);
        ASSERT_TRUE(std::holds_alternative<SlicePlan>(made)) << c.length << "/" << c.size;
        const SlicePlan& plan = std::get<SlicePlan>(made);
        EXPECT_EQ(plan.sourceName, "Movie.AVI");
        EXPECT_EQ(plan.workDir, dir.file("work"));
        EXPECT_EQ(plan.length, c.length);
        EXPECT_EQ(plan.sliceSize, c.size);
        EXPECT_EQ(plan.fullChunks, c.full);
        EXPECT_EQ(plan.remainder, c.remainder);
        EXPECT_EQ(plan.chunkCount, c.count);
    }
}

TEST(SlicePlanTest, RefusesInCheckOrder)
{
    TempDir dir;
    writePatternFile(dir.file("small"), 100);
    writePatternFile(dir.file("ones"), 32766);
    writePatternFile(dir.file(".hidden"), 100);
    writePatternFile(dir.file(std::string(62, 'n')), 100);
    writePatternFile(dir.file(std::string(63, 'n')), 100);
    writePatternFile(dir.file(std::string(31, 'n') + "\xE2\x82\xAC"), 100); // 62 bytes in 1252
    writePatternFile(dir.file(std::string(61, 'n') + "\xCE\xA9"), 100);     // 63 in UTF-8
    std::filesystem::create_directory(dir.file("sub"));
    writePatternFile(dir.file("huge"), 0);
    ASSERT_EQ(::truncate(dir.file("huge").c_str(), 2147483648LL), 0);
    const std::string work = dir.file("work");

    const struct
    {
        std::string source;
        std::int64_t size;
        std::optional<PlanProblem> problem;
    } cases[] = {
        {"", 10, PlanProblem::NoSource},
        {dir.file("none"), 10, PlanProblem::SourceMissing},
        {dir.file("sub"), 10, PlanProblem::SourceMissing},
        {dir.file(".hidden"), 10, PlanProblem::SourceMissing},
        {dir.file("SMALL"), 10, PlanProblem::SourceMissing}, // case tells files apart
        {dir.file("small"), 0, PlanProblem::SizeNotPositive},
        {dir.file("small"), -5, PlanProblem::SizeNotPositive},
        {dir.file("small"), 101, PlanProblem::SizeTooLarge},
        {dir.file(std::string(63, 'n')), 101, PlanProblem::SizeTooLarge},
        {dir.file("ones"), 1, PlanProblem::TooManyChunks},
        {dir.file(std::string(63, 'n')), 10, PlanProblem::NameTooLong},
        {dir.file(std::string(61, 'n') + "\xCE\xA9"), 10, PlanProblem::NameTooLong},
        {dir.file(std::string(62, 'n')), 10, std::nullopt},
        {dir.file(std::string(31, 'n') + "\xE2\x82\xAC"), 10, std::nullopt},
        {dir.file("small"), 100, std::nullopt},
        {dir.file("huge"), 1 << 20, std::nullopt}, // 2 GiB and more: the extension holds it
    };
    for (const auto& c : cases) {
        const auto made = makeSlicePlan(c.source, work, c.size);
        if (c.problem)
            EXPECT_EQ(std::get_if<PlanRefusal>(&made)
                          ? std::optional(std::get<PlanRefusal>(made).problem)
                          : std::nullopt,
                      c.problem)
                << c.source << " / " << c.size;
        else
            EXPECT_TRUE(std::holds_alternative<SlicePlan>(made)) << c.source;
    }
}

TEST(SlicePlanTest, RefusalCarriesTheNumbersItsMessageNeeds)
{
    TempDir dir;
    writePatternFile(dir.file("ones"), 40000);
    const auto many = makeSlicePlan(dir.file("ones"), dir.file("work"), 1);
    ASSERT_TRUE(std::holds_alternative<PlanRefusal>(many));
    const PlanRefusal& refused = std::get<PlanRefusal>(many);
    EXPECT_EQ(refused.problem, PlanProblem::TooManyChunks);
    EXPECT_EQ(refused.chunkCount, 40001);
    EXPECT_EQ(refused.chunkLimit, kMaxWritableChunks);
    EXPECT_EQ(refused.length, 40000);
    const auto large = makeSlicePlan(dir.file("ones"), dir.file("work"), 50000);
    ASSERT_TRUE(std::holds_alternative<PlanRefusal>(large));
    EXPECT_EQ(std::get<PlanRefusal>(large).length, 40000);
}

TEST(SlicePlanTest, RefusesASourceInsideTheWorkingDirectoryAndDeletesNothing)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("work"));
    writePatternFile(dir.file("work/src"), 1000);
    std::filesystem::create_directory_symlink(dir.file("work"), dir.file("alias"));
    for (const std::string& workDir :
         {dir.file("work"), dir.file("work/"), dir.file("alias"), dir.file("work/../work")}) {
        const auto made = makeSlicePlan(dir.file("work/src"), workDir, 100);
        ASSERT_TRUE(std::holds_alternative<PlanRefusal>(made)) << workDir;
        EXPECT_EQ(std::get<PlanRefusal>(made).problem, PlanProblem::SourceInWorkDir) << workDir;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("work/src")));
    EXPECT_TRUE(std::holds_alternative<SlicePlan>(
        makeSlicePlan(dir.file("work/src"), dir.file("work/sub"), 100)));
}

TEST(SlicePlanTest, LinkToAFileInTheWorkingDirectoryIsJudgedByThatFile)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("work"));
    writePatternFile(dir.file("work/movie.avi"), 1000);
    std::filesystem::create_symlink(dir.file("work/movie.avi"), dir.file("link.avi"));
    const auto made = makeSlicePlan(dir.file("link.avi"), dir.file("work"), 100);
    ASSERT_TRUE(std::holds_alternative<PlanRefusal>(made));
    EXPECT_EQ(std::get<PlanRefusal>(made).problem, PlanProblem::SourceInWorkDir);
}

TEST(SlicePlanTest, NamesThatNoReaderCouldRebuildAreRefused)
{
    TempDir dir;
    for (const std::string name : {"Mendrel", "mendrel.exe", "chunk1", "Slice.dat", "links.htm",
                                   "c:notes", "new\nline", "bidi\xE2\x80\xAEtxt.exe"}) {
        writePatternFile(dir.file(name), 1000);
        const auto made = makeSlicePlan(dir.file(name), dir.file("work"), 100);
        ASSERT_TRUE(std::holds_alternative<PlanRefusal>(made)) << name;
        EXPECT_EQ(std::get<PlanRefusal>(made).problem, PlanProblem::NameNotAllowed) << name;
        std::filesystem::remove(dir.file(name));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("work")));
}

// The set carries Mendrel.exe: a name it could not rebuild is refused, and
// the safe name offered instead passes every rule and becomes the set's name.
TEST(SlicePlanTest, NamesWindowsRefusesAreRefusedAndTheirSafeNamesPass)
{
    TempDir dir;
    for (const std::string name : {"what?.txt", "CON", "aux.txt", "nul.tar.gz", "trail.", "trail ",
                                   "x<y>.txt", "pipe|.txt", "star*.txt", "q\"uote.txt"}) {
        writePatternFile(dir.file(name), 1000);
        const auto made = makeSlicePlan(dir.file(name), dir.file("work"), 100);
        ASSERT_TRUE(std::holds_alternative<PlanRefusal>(made)) << name;
        EXPECT_EQ(std::get<PlanRefusal>(made).problem, PlanProblem::NameNotOnWindows) << name;
        const std::string safe = windowsSafeName(name);
        EXPECT_FALSE(brokenWindowsNameRule(safe)) << name << " -> " << safe;
        const auto renamed = makeSlicePlan(dir.file(name), dir.file("work"), 100, safe);
        ASSERT_TRUE(std::holds_alternative<SlicePlan>(renamed)) << name << " -> " << safe;
        EXPECT_EQ(std::get<SlicePlan>(renamed).sourceName, safe);
        std::filesystem::remove(dir.file(name));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("work")));
}

TEST(SlicePlanTest, TrimsOneTrailingSeparatorButKeepsTheRoot)
{
    const std::pair<std::string, std::string> cases[] = {{"/home/u/slice/", "/home/u/slice"},
                                                         {"/home/u/slice", "/home/u/slice"},
                                                         {"/a//", "/a/"},
                                                         {"/", "/"},
                                                         {"", ""}};
    for (const auto& [typed, trimmed] : cases)
        EXPECT_EQ(trimTrailingSeparator(typed), trimmed) << typed;
}

} // namespace
