/*
 * Runs moveToTrash on real files, using the route that chooseTrash gives for a temporary medium. A
 * move has to leave the file under "files" and a matching ".trashinfo" under "info", both with the
 * same name. The tests cover the three kinds of trash, names that are already taken, a trash
 * replaced by a link after it was chosen, and a file that is missing. Choosing and moving are
 * separate steps, and some tests change the tree between them.
 */
#include "settings/Trash.h"

#include "settings/TrashChoice.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

using quarvel::settings::chooseTrash;
using quarvel::settings::moveToTrash;
using quarvel::settings::TrashPlaces;
using quarvel::settings::TrashRoute;
using quarvel::test::readWholeFile;
using quarvel::test::TempDir;
using quarvel::test::writeTextFile;
namespace fs = std::filesystem;

namespace {

const std::string kUid = std::to_string(::getuid());

// Does not follow links, so a link in place of the trash would report its own mode. The mask drops
// the file type and keeps the permission, sticky and set-id bits. The zeroed state makes an
// unreadable path come out as 0 rather than 0700.
mode_t modeOf(const std::string& path)
{
    struct stat state = {};
    ::lstat(path.c_str(), &state);
    return state.st_mode & 07777;
}

// A medium "top" holding the folder "work", and a home beside it.
struct Medium
{
    // The body runs after the members are built, so dir is ready even though it is declared last.
    Medium() { fs::create_directories(dir.file("top/work")); }

    std::string work(const std::string& name) const { return dir.file("top/work/" + name); }
    TrashRoute trash(bool homeOnTheMedium = false) const
    {
        const auto chosen = chooseTrash(
            TrashPlaces{homeOnTheMedium ? dir.file("home/Trash") : std::string(), dir.file("top")});
        // An ASSERT cannot be used in a function that returns a value, so a missing choice is
        // recorded here and an empty route returned instead of reading an empty result.
        EXPECT_TRUE(chosen);
        return chosen.value_or(TrashRoute{});
    }

    TempDir dir;
};

struct MoveCase
{
    const char* label;
    bool homeOnTheMedium;
    bool sharedFolder; // the top holds ".Trash" with the sticky bit
    std::string trash; // from the folder of the test ("UID" for the user's number)
    std::string place; // as the info file holds it; "@" stands for the folder of the test
};

class TrashMove : public testing::TestWithParam<MoveCase>
{
};

TEST_P(TrashMove, PutsTheFileAndItsPlaceIntoTheTrash)
{
    const MoveCase& c = GetParam();
    const Medium medium;
    // Has to happen before medium.trash() is called, because the choice depends on what it finds
    // at the top. The sticky bit is set separately, as create_directory takes no mode.
    if (c.sharedFolder) {
        fs::create_directory(medium.dir.file("top/.Trash"));
        ::chmod(medium.dir.file("top/.Trash").c_str(), 01777);
    }
    writeTextFile(medium.work("my file%.txt"), "old");
    ASSERT_TRUE(moveToTrash(medium.trash(c.homeOnTheMedium), medium.work("my file%.txt")));

    std::string trash = medium.dir.file(c.trash);
    if (const auto uid = trash.find("UID"); uid != std::string::npos)
        trash.replace(uid, 3, kUid);
    EXPECT_FALSE(fs::exists(medium.work("my file%.txt")));
    EXPECT_EQ(readWholeFile(trash + "/files/my file%.txt"), "old");
    // None of the cases makes this folder beforehand, so the mode is the one the move gave it.
    EXPECT_EQ(modeOf(trash), 0700u);
    std::string place = c.place;
    // The home trash records an absolute path with links resolved, which differs from dir's own
    // path where the temporary folder lies behind a link. The top's trashes record the place
    // relative to the top, without "@".
    if (const auto at = place.find('@'); at != std::string::npos)
        place.replace(at, 1, fs::canonical(medium.dir.path()).string());
    const std::string info = readWholeFile(trash + "/info/my file%.txt.trashinfo");
    const std::string head = "[Trash Info]\nPath=" + place + "\nDeletionDate=";
    // Stops the test on a mismatch, since substr below throws if info is shorter than head.
    ASSERT_EQ(info.substr(0, head.size()), head);
    // YYYY-MM-DDThh:mm:ss and the line's end.
    std::string date = info.substr(head.size());
    // Turning every digit into 9 checks the form of the date without depending on the clock:
    // "2023-11-14T22:13:20" becomes "9999-99-99T99:99:99". The cast is needed because isdigit is
    // undefined for negative char values.
    for (char& character : date)
        character = std::isdigit(static_cast<unsigned char>(character)) ? '9' : character;
    EXPECT_EQ(date, "9999-99-99T99:99:99\n") << info;
}

INSTANTIATE_TEST_SUITE_P(
    Trashes, TrashMove,
    testing::Values(
        MoveCase{"Home", true, false, "home/Trash", "@/top/work/my%20file%25.txt"},
        MoveCase{"OwnTopFolder", false, false, "top/.Trash-UID", "work/my%20file%25.txt"},
        MoveCase{"SharedTopFolder", false, true, "top/.Trash/UID", "work/my%20file%25.txt"}),
    [](const testing::TestParamInfo<MoveCase>& each) { return each.param.label; });

// A name taken in "files" or in "info" is passed over, and what holds it
// stays as it was.
TEST(TrashMoveNames, ATakenNameGetsTheNextNumber)
{
    const Medium medium;
    // Chosen while the trash does not exist yet; the same route then serves all five moves.
    const TrashRoute trash = medium.trash();
    const std::string top = medium.dir.file("top/.Trash-" + kUid);
    fs::create_directories(top + "/files");
    fs::create_directories(top + "/info");
    ::chmod(top.c_str(), 0700);
    // Two half-entries: "b.txt" is taken in "files" alone, "c.txt" in "info" alone.
    writeTextFile(top + "/files/b.txt", "no info");
    writeTextFile(top + "/info/c.txt.trashinfo", "no file");
    // The first a.txt keeps its name and the later ones become a.txt.2 and a.txt.3. b.txt and
    // c.txt each meet a half-entry and get ".2" at once. The source is written anew each time
    // because the move before took it away.
    for (const char* name : {"a.txt", "a.txt", "b.txt", "c.txt", "a.txt"}) {
        writeTextFile(medium.work(name), name);
        ASSERT_TRUE(moveToTrash(trash, medium.work(name))) << name;
    }
    for (const char* entry : {"a.txt", "a.txt.2", "a.txt.3", "b.txt.2", "c.txt.2"}) {
        EXPECT_TRUE(fs::exists(top + "/files/" + entry)) << entry;
        EXPECT_TRUE(fs::exists(top + "/info/" + entry + ".trashinfo")) << entry;
    }
    // The old halves keep their content, and neither was completed with a counterpart.
    EXPECT_EQ(readWholeFile(top + "/files/b.txt"), "no info");
    EXPECT_FALSE(fs::exists(top + "/info/b.txt.trashinfo"));
    EXPECT_EQ(readWholeFile(top + "/info/c.txt.trashinfo"), "no file");
    EXPECT_FALSE(fs::exists(top + "/files/c.txt"));
}

// Between the question and the purge, someone puts a link where the trash
// was to be made: the move refuses, and the file stays.
TEST(TrashMoveSafety, ATrashThatBecameALinkTakesNothing)
{
    const Medium medium;
    const TrashRoute trash = medium.trash();
    // A private folder of the same user, so only the link can be the reason for the refusal.
    fs::create_directory(medium.dir.file("elsewhere"));
    ::chmod(medium.dir.file("elsewhere").c_str(), 0700);
    fs::create_directory_symlink(medium.dir.file("elsewhere"),
                                 medium.dir.file("top/.Trash-" + kUid));
    writeTextFile(medium.work("a.txt"), "mine");

    const auto moved = moveToTrash(trash, medium.work("a.txt"));
    ASSERT_FALSE(moved);
    // The error names the file that was to be moved, not the trash that was refused.
    EXPECT_EQ(moved.error().path, medium.work("a.txt"));
    EXPECT_EQ(readWholeFile(medium.work("a.txt")), "mine");
    // Shows that nothing was written through the link before the move gave up.
    EXPECT_TRUE(fs::is_empty(medium.dir.file("elsewhere")));
}

TEST(TrashMoveSafety, AFileThatHasGoneIsNotFound)
{
    const Medium medium;
    const auto moved = moveToTrash(medium.trash(), medium.work("gone.txt"));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().kind, quarvel::core::ErrorKind::NotFound);
}

} // namespace
