/*
 * Each case builds a small directory tree, asks chooseTrash which trash to use, and compares the
 * answer with the path the case expects. The cases are rows of a table: a callback sets up
 * folders, modes, links and owners, and the one test body does the rest. The body makes "top" and
 * "elsewhere" before the callback runs and lists the tree after it, so that a second listing shows
 * whether the choice itself created anything. Rows that depend on who runs the test are skipped
 * for the wrong user.
 */
#include "settings/TrashChoice.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

using quarvel::settings::chooseTrash;
using quarvel::settings::TrashPlaces;
using quarvel::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Taken from the real user id, whereas the skip check in the test uses the effective one, which
// decides what the process may do.
const std::string kUid = std::to_string(::getuid());

// The mode is set by chmod because create_directory takes none and the umask would cut bits such
// as 0777. A folder that already exists is no error, so cases can also use this to change the mode
// of "top" or "elsewhere". A failed assertion leaves only this helper, not the case that called
// it.
void makeFolder(const std::string& path, mode_t mode)
{
    fs::create_directory(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Changes both owner and group. Giving a folder away takes root's rights, so the cases calling
// this carry Runner::Root.
void giveAway(const std::string& path)
{
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
}

// Everything under root, links not followed.
std::set<std::string> contents(const std::string& root)
{
    // Being sorted, two listings compare equal whatever order the directory is read in. Only paths
    // are held, so a changed mode or file content would not show.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.insert(entry.path().string());
    return names;
}

enum class Runner
{
    Anyone,
    Root,   // gives folders to another user
    NotRoot // whom a folder's mode keeps out
};

struct ChoiceCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters and digits.
    const char* label;
    // Lays out the medium "top", and beside it the user's "home" and
    // "elsewhere", a folder for links to point to.
    void (*arrange)(const std::string& root);
    // When false, chooseTrash is given an empty home path and has just the top to choose from.
    bool homeOnTheMedium;
    // The trash chosen, from the top ("UID" for the user's number) or
    // "home"; empty when none is.
    std::string expected;
    Runner runner = Runner::Anyone;
};

class TrashChoiceTest : public testing::TestWithParam<ChoiceCase>
{
};

// The choice only looks: whatever it finds, nothing is made.
TEST_P(TrashChoiceTest, FollowsTheRules)
{
    const ChoiceCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    // Root is not held back by mode bits, so a 0555 folder would still be writable and the
    // read-only case would prove nothing. An ordinary user, in turn, could not set up the cases
    // with another owner.
    if ((c.runner == Runner::Root && !root) || (c.runner == Runner::NotRoot && root))
        GTEST_SKIP() << "needs to run " << (root ? "not as" : "as") << " root";
    const TempDir dir;
    fs::create_directory(dir.file("top"));
    fs::create_directory(dir.file("elsewhere"));
    c.arrange(dir.path());
    // Listed after arrange, so the folders and links of the case itself do not count as made by
    // the choice.
    const std::set<std::string> before = contents(dir.path());

    const auto chosen = chooseTrash(
        TrashPlaces{c.homeOnTheMedium ? dir.file("home/Trash") : std::string(), dir.file("top")});

    // "none" stands for no choice on both sides of the comparison, so one check covers refusals
    // and paths alike. For user 1000, ".Trash/UID" becomes "top/.Trash/1000" under the test's
    // folder.
    std::string expected = c.expected.empty()     ? "none"
                           : c.expected == "home" ? dir.file("home/Trash")
                                                  : dir.file("top/" + c.expected);
    if (const auto uid = expected.find("UID"); uid != std::string::npos)
        expected.replace(uid, 3, kUid);
    EXPECT_EQ(chosen ? chosen->path() : "none", expected);
    EXPECT_EQ(contents(dir.path()), before);
}

using Path = const std::string&;

// The rows follow the order of preference. A shared ".Trash" counts if it is a real folder with
// the sticky bit and the user's folder in it is either absent or private, real and their own;
// otherwise the choice falls back to ".Trash-UID". If that one is unfit too, nothing is chosen. An
// unfit home trash also gives nothing, although "top" would have room for ".Trash-UID".
INSTANTIATE_TEST_SUITE_P(
    Media, TrashChoiceTest,
    testing::Values(
        ChoiceCase{"NothingThereTakesTheOwnTopFolder", [](Path) {}, false, ".Trash-UID"},
        ChoiceCase{"SharedFolderWithoutStickyBit",
                   [](Path root) { makeFolder(root + "/top/.Trash", 0777); }, false, ".Trash-UID"},
        ChoiceCase{"SharedFolderIsALink",
                   [](Path root) {
                       // The target has the sticky bit and full access, so being a link is all
                       // that rules the shared folder out.
                       makeFolder(root + "/elsewhere", 01777);
                       fs::create_directory_symlink(root + "/elsewhere", root + "/top/.Trash");
                   },
                   false, ".Trash-UID"},
        ChoiceCase{"SharedFolderWithoutOwnFolderTakesOneThere",
                   [](Path root) { makeFolder(root + "/top/.Trash", 01777); }, false, ".Trash/UID"},
        ChoiceCase{"OwnFolderInSharedOpenToOthers",
                   [](Path root) {
                       // The shared folder is fit here; the 0755 on the user's folder inside it is
                       // what causes the fallback.
                       makeFolder(root + "/top/.Trash", 01777);
                       makeFolder(root + "/top/.Trash/" + kUid, 0755);
                   },
                   false, ".Trash-UID"},
        ChoiceCase{"OwnFolderInSharedIsALink",
                   [](Path root) {
                       makeFolder(root + "/top/.Trash", 01777);
                       // With mode 0700 the target would pass as a private folder, which leaves
                       // the link as the reason for the fallback.
                       makeFolder(root + "/elsewhere", 0700);
                       fs::create_directory_symlink(root + "/elsewhere",
                                                    root + "/top/.Trash/" + kUid);
                   },
                   false, ".Trash-UID"},
        ChoiceCase{"OwnFolderInSharedMadeByAnother",
                   [](Path root) {
                       // Sticky bit and mode are both right, so the owner alone decides this case.
                       makeFolder(root + "/top/.Trash", 01777);
                       makeFolder(root + "/top/.Trash/" + kUid, 0700);
                       giveAway(root + "/top/.Trash/" + kUid);
                   },
                   false, ".Trash-UID", Runner::Root},
        ChoiceCase{"GoodOwnFolderInShared",
                   [](Path root) {
                       // The counterpart to the three cases before it: same layout, nothing wrong,
                       // and the existing folder is taken.
                       makeFolder(root + "/top/.Trash", 01777);
                       makeFolder(root + "/top/.Trash/" + kUid, 0700);
                   },
                   false, ".Trash/UID"},
        ChoiceCase{"OwnTopFolderOpenToOthers",
                   [](Path root) { makeFolder(root + "/top/.Trash-" + kUid, 0755); }, false, ""},
        ChoiceCase{"OwnTopFolderIsALink",
                   [](Path root) {
                       makeFolder(root + "/elsewhere", 0700);
                       fs::create_directory_symlink(root + "/elsewhere",
                                                    root + "/top/.Trash-" + kUid);
                   },
                   false, ""},
        ChoiceCase{"OwnTopFolderMadeByAnother",
                   [](Path root) {
                       makeFolder(root + "/top/.Trash-" + kUid, 0700);
                       giveAway(root + "/top/.Trash-" + kUid);
                   },
                   false, "", Runner::Root},
        ChoiceCase{"FilesOfOwnTopFolderAreALink",
                   [](Path root) {
                       // The trash folder itself is fit; the link one level down, at "files", is
                       // enough to refuse it.
                       makeFolder(root + "/top/.Trash-" + kUid, 0700);
                       fs::create_directory_symlink(root + "/elsewhere",
                                                    root + "/top/.Trash-" + kUid + "/files");
                   },
                   false, ""},
        ChoiceCase{"ReadOnlyTop", [](Path root) { makeFolder(root + "/top", 0555); }, false, "",
                   Runner::NotRoot},
        ChoiceCase{"HomeTrashToBeMade", [](Path) {}, true, "home"},
        ChoiceCase{"HomeTrashIsALink",
                   [](Path root) {
                       // The parent has to exist first, since creating a link does not make
                       // missing folders.
                       fs::create_directory(root + "/home");
                       fs::create_directory_symlink(root + "/elsewhere", root + "/home/Trash");
                   },
                   true, ""},
        ChoiceCase{"HomeTrashOfAnother",
                   [](Path root) {
                       fs::create_directories(root + "/home/Trash");
                       giveAway(root + "/home/Trash");
                   },
                   true, "", Runner::Root}),
    [](const testing::TestParamInfo<ChoiceCase>& each) { return each.param.label; });

} // namespace
