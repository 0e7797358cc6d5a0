/*
 * Runs quarvel's slice --upload and upload commands against real FTP and SFTP server processes on
 * the local machine. Each test has a scratch folder, a server that stores into the scratch root,
 * and a home whose settings name that server's port; the files in the root are then compared with
 * those in the work folder. The scratch folder has to exist before the server starts, and the
 * server has to run before the home can name its port. Where the order or number of transfers
 * matters, the server's command log is read as well.
 */
#include "tests/cli/CaseLabel.h"
#include "tests/cli/QuarvelHome.h"
#include "tests/cli/SpoiledSetFile.h"
#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include "core/FileOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using quarvel::test::readWholeFile;
using quarvel::test::ServerProcess;
using quarvel::test::TempDir;
using quarvel::test::writePatternFile;
namespace fs = std::filesystem;

namespace {

// Shared by the servers and the homes that log in to them. Some tests also search the error output
// for it, so it must stay a text that no ordinary message contains.
const std::string kPassword = "s3cret-Pa55";

// A home whose quarvel slices and uploads.
struct Home : quarvel::test::QuarvelHome
{
    // quarvel slice ... --upload with this home and the given environment,
    // and more options of the slice.
    quarvel::test::ProcessResult sliceAndUpload(const std::string& source, const std::string& work,
                                                std::vector<std::string> environment = {},
                                                const std::vector<std::string>& more = {}) const
    {
        // With this size the 25000-byte source of Scratch gives chunks of 10000, 10000 and 5000
        // bytes, which is why the tests speak of chunk1 to chunk3.
        std::vector<std::string> words{"slice", source, "--size", "10000",
                                       "--dir", work,   "--yes",  "--upload"};
        words.insert(words.end(), more.begin(), more.end());
        return run(words, environment);
    }
};

// The paths are built from dir, so dir must stay the first member. The work folder is only named
// here, and a test that needs it before slicing creates it itself; root is created at once, since
// a server is started on it.
struct Scratch
{
    TempDir dir;
    std::string source = dir.file("Movie.avi");
    std::string work = dir.file("work");
    std::string root = dir.file("root");

    Scratch()
    {
        writePatternFile(source, 25000);
        fs::create_directory(root);
    }
};

// Lists what the work folder holds after a run, so it must be called once slicing is done. The
// order counts too: BrokenUpload compares this list with the order of the STOR commands and
// expects slice.dat at its end.
std::vector<std::string> uploadedSet(const std::string& work)
{
    auto names = quarvel::core::listOrdinaryFiles(work).value();
    std::erase(names, "links.htm"); // written after the upload
    return names;
}

// A plain FTP server that knows the user "uploader", and a home that names it.
class QuarvelFtpUpload : public testing::Test
{
protected:
    // The members are complete when this body runs, so the server's port is known. Later calls of
    // home.set change just the keys they name, and the tests rely on the rest staying as set here.
    QuarvelFtpUpload()
    {
        home.set({{"FTPhost", "127.0.0.1:" + server.value("PORT")},
                  {"FTPuserID", "uploader"},
                  {"FTPsecurity", "none"}});
    }

    // The order of these members matters: the server's arguments read scratch.root, and since
    // members are destroyed in reverse, the server goes before the folder it stores into.
    const Scratch scratch;
    const ServerProcess server{"ftp_server.py", {scratch.root, "plain", "uploader", kPassword}};
    const Home home;
};

// The recovery chunks travel and are linked like the chunks.
TEST_F(QuarvelFtpUpload, SendsTheSetWithTheSavedPasswordAndWritesTheLinksPage)
{
    // The test does not create pub/in under the root, yet the files have to arrive there.
    home.set({{"FTPpassword", kPassword}, {"FTPremotedirectory", "pub/in"}, {"HTMLlinks", "1"}});

    const auto run = home.sliceAndUpload(scratch.source, scratch.work, {}, {"--recovery", "2"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto names = uploadedSet(scratch.work);
    for (const char* expected : {"chunk1", "chunk3", "recovery1", "recovery2", "slice.dat"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    const std::string page = readWholeFile(scratch.work + "/links.htm");
    for (const std::string& name : names) {
        EXPECT_NE(run.out.find(name + ": uploaded to ftp://127.0.0.1:"), std::string::npos)
            << run.out;
        EXPECT_TRUE(readWholeFile(scratch.root + "/pub/in/" + name) ==
                    readWholeFile(scratch.work + "/" + name))
            << name;
        // Matches the tail of a link: the address ends in the remote path and the link's text is
        // the bare file name.
        EXPECT_NE(page.find("/pub/in/" + name + ">" + name + "</A>"), std::string::npos) << name;
    }
    EXPECT_EQ(run.err.find(kPassword), std::string::npos);
}

TEST_F(QuarvelFtpUpload, TakesThePasswordFromTheEnvironmentWhenNoneIsSaved)
{
    // Replaces the fixture's bare host and port with a full ftp address, so both spellings are
    // covered. No remote directory is set, which puts the files straight into the root, and
    // without HTMLlinks no links page may appear.
    home.set({{"FTPhost", "ftp://127.0.0.1:" + server.value("PORT")}});
    const auto run =
        home.sliceAndUpload(scratch.source, scratch.work, {"QUARVEL_FTP_PASSWORD=" + kPassword});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(readWholeFile(scratch.root + "/chunk3") == readWholeFile(scratch.work + "/chunk3"));
    EXPECT_FALSE(fs::exists(scratch.work + "/links.htm"));
}

// The login is tried before anything is purged or written.
TEST_F(QuarvelFtpUpload, RefusedLoginIsSaidBeforeAnythingIsSliced)
{
    home.set({{"FTPpassword", "wrong-password"}});
    fs::create_directory(scratch.work);
    // A file that slicing into this folder would purge. The command carries --yes, so its survival
    // shows that the run stopped before the purge.
    writePatternFile(scratch.work + "/keep.me", 10);

    const auto run = home.sliceAndUpload(scratch.source, scratch.work);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("the FTP login failed, so nothing was sliced"), std::string::npos)
        << run.err;
    // 530 is FTP's reply to a login that failed; the user gets to see the server's own code beside
    // quarvel's explanation.
    EXPECT_NE(run.err.find("530"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("wrong-password"), std::string::npos);
    EXPECT_EQ(quarvel::test::namesIn(scratch.work), std::vector<std::string>{"keep.me"});
    EXPECT_TRUE(quarvel::test::namesIn(scratch.root).empty());
}

// The controls a hostile server puts in its reply, raw and in UTF-8.
const char* const kTerminalControls[] = {"\x1b", "\x7f", "\xc2\x9b", "\xe2\x80\xae"};

TEST_F(QuarvelFtpUpload, HostileRefusalReachesTheTerminalStrippedAndMasked)
{
    // Apart from the password this is the only setting added to the fixture's, so it is the
    // directory name that draws the hostile reply from the server.
    home.set({{"FTPpassword", kPassword}, {"FTPremotedirectory", "hostile"}});

    const auto run = home.sliceAndUpload(scratch.source, scratch.work);
    EXPECT_EQ(run.exitStatus, 1);
    // 553 is FTP's refusal of a file name. The code and the readable words must survive the
    // stripping, so an error output emptied altogether would not pass.
    EXPECT_NE(run.err.find("553"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("refused for"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
    for (const char* control : kTerminalControls)
        EXPECT_EQ(run.err.find(control), std::string::npos) << run.err;
}

TEST(QuarvelUpload, UnknownSftpHostKeyIsRefusedWithItsFingerprint)
{
    const Scratch scratch;
    // The SFTP server takes the path of a host key file in the scratch folder where the FTP server
    // takes its mode, and it reports the key's fingerprint beside its port.
    const ServerProcess server("sftp_server.py",
                               {scratch.root, scratch.dir.file("hostkey"), "uploader", kPassword});
    const Home home;
    home.set({{"FTPhost", "sftp://127.0.0.1:" + server.value("PORT")},
              {"FTPuserID", "uploader"},
              {"FTPpassword", kPassword}});

    const auto run = home.sliceAndUpload(scratch.source, scratch.work);
    EXPECT_EQ(run.exitStatus, 1);
    // The message has to carry the very fingerprint the server reported, because that is the value
    // stored under FTPhostkey below.
    EXPECT_NE(run.err.find(server.value("FINGERPRINT") + " is not trusted yet"), std::string::npos)
        << run.err;
    EXPECT_TRUE(quarvel::test::namesIn(scratch.root).empty());

    // The one change between the two runs: the same command is refused without this setting and
    // succeeds with it.
    home.set({{"FTPhostkey", server.value("FINGERPRINT")}});
    const auto trusted = home.sliceAndUpload(scratch.source, scratch.work);
    ASSERT_EQ(trusted.exitStatus, 0) << trusted.err;
    EXPECT_TRUE(readWholeFile(scratch.root + "/chunk1") == readWholeFile(scratch.work + "/chunk1"));
}

TEST_F(QuarvelFtpUpload, DamagedKeyFileIsNamedAndNothingIsSent)
{
    // Saving a password has to come first, since resize_file below fails unless the key file
    // exists.
    home.set({{"FTPpassword", kPassword}});
    const std::string keyFile = home.dir.file("data/Brevanta/Quarvel/password.key");
    // Cuts the key to half of the 32 bytes the message names, so the stored password can no longer
    // be read.
    fs::resize_file(keyFile, 16);

    const auto run = home.sliceAndUpload(scratch.source, scratch.work);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find(keyFile + ": the key file holds 16 bytes instead of 32"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("uploaded to"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::is_empty(scratch.root)); // no login with a stand-in password
}

TEST_F(QuarvelFtpUpload, UnreadableStoredValueIsNamedInOneShortLine)
{
    // One short value and one of 1048576 characters. The second shows that a message quotes just
    // the beginning of a stored value, however long it is.
    const std::pair<const char*, std::string> unreadable[] = {
        {"FTPsecurity", "bogus"}, {"FTPhost", std::string(1 << 20, 'h')}};
    for (const auto& [key, value] : unreadable) {
        home.set({{key, value}});
        const auto run = home.sliceAndUpload(scratch.source, scratch.work);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find(std::string(key) + " is not understood"), std::string::npos)
            << run.err.substr(0, 500);
        // Looks for the opening quote and up to 20 characters: the whole of "bogus", but only the
        // first 20 of the long host.
        EXPECT_NE(run.err.find('"' + value.substr(0, 20)), std::string::npos)
            << run.err.substr(0, 500);
        EXPECT_LT(run.err.size(), 1000u);
        EXPECT_TRUE(fs::is_empty(scratch.root));
        // Puts both keys back to working values, so that the next pass fails by its own key and
        // not by the one before.
        home.set({{"FTPhost", "127.0.0.1:" + server.value("PORT")}, {"FTPsecurity", "none"}});
    }
}

// The "Anonymous" box decides alone: the stored user and password stay home.
TEST(QuarvelUpload, AnonymousBoxSendsTheAnonymousAddressAndNeverTheStoredPassword)
{
    const Scratch scratch;
    const std::string log = scratch.dir.file("commands.log");
    // No user or password is passed to this server, and the log lets the test see exactly what the
    // client sent.
    const ServerProcess server("ftp_server.py", {scratch.root, "plain", "--log=" + log});
    const Home home;
    home.set({{"FTPhost", "127.0.0.1:" + server.value("PORT")},
              {"FTPanonymous", "1"},
              {"FTPuserID", "bob"},
              {"FTPpassword", "FtpSekr1t"},
              {"FTPsecurity", "tls"}});

    const auto run =
        home.sliceAndUpload(scratch.source, scratch.work, {"QUARVEL_FTP_PASSWORD=EnvSekr1t"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string commands = readWholeFile(log);
    // The expected lines are marked clear although the stored security is tls, so the box
    // overrides that setting along with the user and the password.
    EXPECT_NE(commands.find("clear USER anonymous\nclear PASS guest@quarvel.example.com\n"),
              std::string::npos)
        << commands;
    // The stored password and the one from the environment share this tail, so a single search
    // covers both.
    EXPECT_EQ(commands.find("Sekr1t"), std::string::npos) << commands;
}

// A server that keeps half of each file yet answers 226.
TEST(QuarvelUpload, ShortFilesOnTheServerAreNamedAndNothingIsCalledUploaded)
{
    const Scratch scratch;
    const ServerProcess server("ftp_server.py",
                               {scratch.root, "plain", "uploader", kPassword, "--truncate"});
    const Home home;
    home.set({{"FTPhost", "127.0.0.1:" + server.value("PORT")},
              {"FTPuserID", "uploader"},
              {"FTPpassword", kPassword},
              {"FTPsecurity", "none"},
              {"HTMLlinks", "1"}});

    const auto run = home.sliceAndUpload(scratch.source, scratch.work);
    EXPECT_EQ(run.exitStatus, 1);
    // Half of a full chunk of 10000 bytes, written with thousands separators. The run can tell
    // only by asking for the length after the transfer, since the server reported success.
    EXPECT_NE(run.err.find("chunk1: the server holds 5,000 of 10,000 bytes\n"), std::string::npos)
        << run.err;
    // Slicing was finished before the upload, so the work folder still holds the whole set, and
    // each of its files has to be named, slice.dat included.
    for (const std::string& name : uploadedSet(scratch.work))
        EXPECT_NE(run.err.find(name + ": the server holds "), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("uploaded"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(scratch.work + "/links.htm")); // not for an incomplete upload
}

// The names sent with STOR, in the order the log holds them.
std::vector<std::string> storedNames(const std::string& log)
{
    std::vector<std::string> names;
    std::istringstream lines(readWholeFile(log));
    for (std::string line; std::getline(lines, line);) {
        const std::string stor = "clear STOR .";
        // Files travel under a hidden temporary name. For "clear STOR .chunk2.part", 23 characters
        // long, the prefix takes 12 and ".part" 5, which leaves the 6 of "chunk2". Lines with
        // other commands are skipped.
        if (line.starts_with(stor) && line.ends_with(".part"))
            names.push_back(line.substr(stor.size(), line.size() - stor.size() - 5));
    }
    return names;
}

// With the server's options: MLSD lists the folder where the server knows
// it, LIST ("ls -l") where it does not.
class BrokenUpload : public testing::TestWithParam<std::vector<std::string>>
{
};

// The empty list means a server without further options. With no name generator given, GoogleTest
// numbers the two cases 0 and 1.
INSTANTIATE_TEST_SUITE_P(Listings, BrokenUpload,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--no-mlst"}));

// slice.dat goes last, so a server without it may hold another set's files
// of the same lengths: they all go again. Once the server holds this
// slice.dat, only what it lacks goes.
TEST_P(BrokenUpload, IsFinishedWholeThenBySendingOnlyWhatTheServerLacks)
{
    const Scratch scratch;
    const std::string log = scratch.dir.file("commands.log");
    // The server drops the connection after three files, which leaves the set incomplete in its
    // root.
    std::vector<std::string> arguments{scratch.root, "plain",          "uploader",
                                       kPassword,    "--drop-after=3", "--log=" + log};
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const ServerProcess server("ftp_server.py", arguments);
    const Home home;
    home.set({{"FTPhost", "127.0.0.1:" + server.value("PORT")},
              {"FTPuserID", "uploader"},
              {"FTPpassword", kPassword},
              {"FTPsecurity", "none"}});

    const auto broken = home.sliceAndUpload(scratch.source, scratch.work, {}, {"--recovery", "2"});
    EXPECT_EQ(broken.exitStatus, 1);
    const auto names = uploadedSet(scratch.work);
    ASSERT_EQ(quarvel::test::namesIn(scratch.root).size(), 3u) << broken.err;
    // The steps below depend on this: as slice.dat goes last, the three files that arrived cannot
    // include it, and the next run finds a server without a descriptor.
    EXPECT_EQ(names.back(), "slice.dat");

    // Removing the log makes storedNames report the next run alone; the same is done before each
    // later run.
    fs::remove(log);
    const auto finished = home.run({"upload", scratch.work});
    ASSERT_EQ(finished.exitStatus, 0) << finished.err;
    EXPECT_NE(finished.out.find("the server holds no slice.dat: sending all " +
                                std::to_string(names.size()) + " files"),
              std::string::npos)
        << finished.out;
    // Compares the order as well as the names, so slice.dat has to be the last file sent here too.
    EXPECT_EQ(storedNames(log), names);
    for (const std::string& name : names)
        EXPECT_TRUE(readWholeFile(scratch.root + "/" + name) ==
                    readWholeFile(scratch.work + "/" + name))
            << name;

    // A file of another size is sent again; --all sends everything.
    fs::resize_file(scratch.root + "/chunk2", 10);
    fs::remove(log);
    // The server's slice.dat now matches the set, so lengths decide: chunk2 has 10 bytes there
    // instead of 10000 and is the one file to send.
    const auto resumed = home.run({"upload", scratch.work});
    ASSERT_EQ(resumed.exitStatus, 0) << resumed.err;
    EXPECT_NE(resumed.out.find(std::to_string(names.size() - 1) + " of " +
                               std::to_string(names.size()) +
                               " files are on the server already; sending 1"),
              std::string::npos)
        << resumed.out;
    EXPECT_EQ(storedNames(log), std::vector<std::string>{"chunk2"});
    // The links page names the original file, as the set's descriptor does.
    home.set({{"HTMLlinks", "1"}});
    fs::remove(log);
    // Nothing is missing on the server by now, so it is --all alone that makes the whole set
    // travel again.
    ASSERT_EQ(home.run({"upload", scratch.work, "--all"}).exitStatus, 0);
    EXPECT_EQ(storedNames(log), names);
    EXPECT_NE(readWholeFile(scratch.work + "/links.htm").find("Links to download Movie.avi</P>"),
              std::string::npos);
}

// A server for quarvel upload, FTP with or without MLSD or SFTP, and a home
// that names it.
struct UploadServer
{
    const char* label;
    bool sftp;
    // Appended to the FTP server's arguments; the SFTP case leaves them empty because its server
    // is started with a list of its own.
    std::vector<std::string> options; // of the FTP server
};

class ResumedUpload : public testing::TestWithParam<UploadServer>
{
protected:
    // arguments() is called while the members are still being built. That works because it reads
    // only the parameter and scratch, which is declared before server; it must not touch home.
    ResumedUpload()
        : server(GetParam().sftp ? "sftp_server.py" : "ftp_server.py",
                 GetParam().sftp
                     ? std::vector<std::string>{scratch.root, scratch.dir.file("hostkey"),
                                                "uploader", kPassword}
                     : arguments())
    {
        // The same keys are set for FTP and SFTP alike, and only the scheme before the address
        // differs.
        home.set({{"FTPhost",
                   (GetParam().sftp ? "sftp://127.0.0.1:" : "127.0.0.1:") + server.value("PORT")},
                  {"FTPhostkey", server.value("FINGERPRINT")},
                  {"FTPuserID", "uploader"},
                  {"FTPpassword", kPassword},
                  {"FTPsecurity", "none"}});
    }

    std::vector<std::string> arguments() const
    {
        std::vector<std::string> words{scratch.root, "plain", "uploader", kPassword};
        words.insert(words.end(), GetParam().options.begin(), GetParam().options.end());
        return words;
    }

    // Keep this order: server is started with paths from scratch, and the constructor's body then
    // asks server for its port.
    const Scratch scratch;
    const ServerProcess server;
    const Home home;
};

INSTANTIATE_TEST_SUITE_P(Servers, ResumedUpload,
                         testing::Values(UploadServer{"Mlsd", false, {}},
                                         UploadServer{"List", false, {"--no-mlst"}},
                                         UploadServer{"Sftp", true, {}}),
                         quarvel::test::CaseLabel{});

// An edited file of the same length, sliced again into the same folder:
// every chunk has the length of the one on the server, but not its bytes.
TEST_P(ResumedUpload, SetSlicedAgainFromAnEditedFileReplacesTheOneOnTheServer)
{
    ASSERT_EQ(home.sliceAndUpload(scratch.source, scratch.work).exitStatus, 0);
    // The same length as before with other content, so the new chunks again have 10000, 10000 and
    // 5000 bytes and a comparison of lengths would find nothing to send.
    writePatternFile(scratch.source, 25000, 2);
    // Sliced without --upload, so the server still holds the former set when the upload command
    // starts.
    ASSERT_EQ(home.run({"slice", scratch.source, "--size", "10000", "--dir", scratch.work, "--yes"})
                  .exitStatus,
              0);

    const auto run = home.run({"upload", scratch.work});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto names = uploadedSet(scratch.work);
    // The differing slice.dat is what gives the old set away, and it makes each file go again,
    // whatever its length on the server.
    EXPECT_NE(run.out.find("the server's slice.dat is another set's: sending all " +
                           std::to_string(names.size()) + " files"),
              std::string::npos)
        << run.out;
    for (const std::string& name : names)
        EXPECT_TRUE(readWholeFile(scratch.root + "/" + name) ==
                    readWholeFile(scratch.work + "/" + name))
            << name;
}

// Takes server, home and scratch from QuarvelFtpUpload, and from the parameter the way in which
// one chunk is spoiled.
class SpoiledUpload : public QuarvelFtpUpload,
                      public testing::WithParamInterface<quarvel::test::SpoiledChunk>
{
};

INSTANTIATE_TEST_SUITE_P(Chunks, SpoiledUpload, testing::ValuesIn(quarvel::test::kSpoiledChunks),
                         quarvel::test::CaseLabel{});

// Only the set's own files travel, each the file itself and of its length:
// a chunk that is not is refused by name, and anything else in the folder
// is named and left home.
TEST_P(SpoiledUpload, ChunkThatIsNotTheSetsOwnIsRefusedAndStrangersStayHome)
{
    home.set({{"FTPpassword", kPassword}});
    // Slicing and uploading are separate commands here, because the chunk has to be spoiled
    // between them.
    ASSERT_EQ(home.run({"slice", scratch.source, "--size", "10000", "--dir", scratch.work, "--yes"})
                  .exitStatus,
              0);
    // The spoiling function gets the chunk's path and also the scratch folder, which lies outside
    // the work folder.
    GetParam().spoil(scratch.work + "/chunk3", scratch.dir.path());
    quarvel::test::writeTextFile(scratch.work + "/notes.txt", "not for the server");

    const auto run = home.run({"upload", scratch.work});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("chunk3: " + scratch.work + "/chunk3: " + GetParam().reason),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("notes.txt: not a file of the chunk set; left out\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("chunk3: uploaded"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(scratch.root + "/chunk3"));
    EXPECT_FALSE(fs::exists(scratch.root + "/notes.txt"));
    // A refused chunk makes the run fail but does not hold back the others: chunk1 still arrives
    // whole.
    EXPECT_TRUE(readWholeFile(scratch.root + "/chunk1") == readWholeFile(scratch.work + "/chunk1"));
}

TEST(QuarvelUpload, NoHostIsSaidAndFails)
{
    const Scratch scratch;
    // A home without settings, so the run has to end for want of a host; no server is started.
    const Home home;
    const auto run = home.sliceAndUpload(scratch.source, scratch.work);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("no FTP host is set"), std::string::npos) << run.err;
}

} // namespace
