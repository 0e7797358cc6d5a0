#include "ftp/UploadSession.h"

#include "tests/support/ChunkSetFixtures.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace quarvel::ftp {
namespace {

using test::ServerProcess;
using test::TempDir;
using transfer::TransferWorker;

const std::string kUser = "uploader";
const std::string kPassword = "s3cret-Pa55";

// Picks the script a Server runs, the arguments it gets and the client settings that match. Plain
// and Tls ask for the login above, PlainAnonymous starts the FTP script without one.
enum class Kind
{
    Plain,
    PlainAnonymous,
    Tls,
    Sftp
};

// Takes words by value, so the caller's list stays as it was. The second list goes to the end,
// which keeps a script's positional arguments ahead of its options.
std::vector<std::string> joined(std::vector<std::string> words,
                                const std::vector<std::string>& more)
{
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// A real server on 127.0.0.1 whose files land in root, with the script's
// options for misbehaviour.
struct Server
{
    Server(Kind kind, const TempDir& scratch, const std::vector<std::string>& options = {},
           const std::string& hostKeyName = "hostkey")
        : root(scratch.file("root"))
    {
        // The folder is there before the process that serves it starts.
        std::filesystem::create_directory(root);
        switch (kind) {
        case Kind::Plain:
            process = std::make_unique<ServerProcess>(
                "ftp_server.py", joined({root, "plain", kUser, kPassword}, options));
            break;
        case Kind::PlainAnonymous:
            process =
                std::make_unique<ServerProcess>("ftp_server.py", joined({root, "plain"}, options));
            break;
        case Kind::Tls:
            process = std::make_unique<ServerProcess>(
                "ftp_server.py", joined({root, "tls", kUser, kPassword}, options));
            break;
        case Kind::Sftp:
            process = std::make_unique<ServerProcess>(
                "sftp_server.py",
                joined({root, scratch.file(hostKeyName), kUser, kPassword}, options));
            break;
        }
        // The scheme in the host is what selects SFTP; a host without one is taken as FTP. The
        // port comes from the running process, so the settings can be filled in only after the
        // switch.
        settings.host = (kind == Kind::Sftp ? "sftp://127.0.0.1:" : "127.0.0.1:") +
                        std::to_string(process->port());
        settings.user = kind == Kind::PlainAnonymous ? "anonymous" : kUser;
        settings.password = kind == Kind::PlainAnonymous ? "guest@example.com" : kPassword;
        settings.security = kind == Kind::Tls ? FtpSecurity::Tls : FtpSecurity::None;
        // Both values come from the server just started, so by default the client trusts exactly
        // this server. Tests of distrust clear or replace them before they open a session.
        settings.caFile = process->value("CA");
        settings.hostKey = process->value("FINGERPRINT");
        // Ten seconds bound how long a server that hangs can hold up a test.
        settings.timeouts.connect = std::chrono::seconds(10);
        settings.timeouts.serverResponse = std::chrono::seconds(10);
        settings.timeouts.lowSpeedTime = std::chrono::seconds(10);
    }

    std::string root;
    // A test may reset this to make the server disappear in mid-session; root and settings stay
    // usable afterwards.
    std::unique_ptr<ServerProcess> process;
    UploadSettings settings;
};

// Returns null when the open fails, after recording the reason. ADD_FAILURE does not end the test,
// so a caller has to check the pointer before using it.
std::unique_ptr<UploadSession> openSession(TransferWorker& worker, const UploadSettings& settings)
{
    auto session = UploadSession::open(worker, settings);
    if (!session.ok())
        ADD_FAILURE() << session.error().describe();
    return session.ok() ? std::move(session.value()) : nullptr;
}

// Puts every file, one after another, then has the last sizes read back,
// as a window would.
void putAll(UploadSession& session, const std::string& dir, const std::vector<std::string>& names)
{
    // Waits after each put, so a file is sent before the next one is started. What put returns is
    // ignored: a stopped session refuses further files, and the tests see that in results and
    // stopReason.
    for (const std::string& name : names) {
        session.put(dir, {name});
        session.waitWhileExecuting();
    }
    // Returns false when no check was started, for example after the session has stopped, and then
    // there is nothing to wait for.
    if (session.proveArrivals())
        session.waitWhileExecuting();
}

// A session that has put every file of names from dir and closed its
// connection, or null.
std::unique_ptr<UploadSession> uploadAll(TransferWorker& worker, const UploadSettings& settings,
                                         const std::string& dir,
                                         const std::vector<std::string>& names)
{
    auto session = openSession(worker, settings);
    if (session) {
        putAll(*session, dir, names);
        // The results stay readable after the close, and callers read them from the returned
        // session.
        session->close();
    }
    return session;
}

// A session to server that has put chunk1 and chunk2 of the given lengths.
std::unique_ptr<UploadSession> putTwoChunks(TransferWorker& worker, const Server& server,
                                            const TempDir& scratch, std::int64_t first,
                                            std::int64_t second)
{
    // Different seeds give the two files different content. The connection is left open, so a
    // caller that wants it closed before reading the log does that itself.
    test::writePatternFile(scratch.file("chunk1"), first, 1);
    test::writePatternFile(scratch.file("chunk2"), second, 2);
    auto session = openSession(worker, server.settings);
    if (session)
        putAll(*session, scratch.path(), {"chunk1", "chunk2"});
    return session;
}

// chunk1 .. chunkN in scratch, each of length bytes with its own content.
std::vector<std::string> writeChunks(const TempDir& scratch, unsigned count, long long length)
{
    std::vector<std::string> names;
    for (unsigned i = 1; i <= count; ++i) {
        names.push_back("chunk" + std::to_string(i));
        // The number in the name is also the seed, and the returned order is the order of sending,
        // which one test compares with the order of the results.
        test::writePatternFile(scratch.file(names.back()), length, i);
    }
    return names;
}

// One line per failed file, in the order of the results, and empty when none failed. A file that
// has no result at all does not appear here, so tests for missing files also look at results or at
// the server's folder.
std::string failures(const UploadSession& session)
{
    std::string text;
    for (const FileResult& result : session.results()) {
        if (!result.outcome)
            text += result.name + ": " + result.outcome.error().describe() + "\n";
    }
    return text;
}

// A small set: two chunks, the descriptor, a rebuild program, names that
// a URL would misread and an empty file, whose size some servers leave out.
std::vector<std::string> writeSet(const std::string& dir)
{
    const std::vector<std::string> names{"chunk1",  "chunk2", "slice.dat",
                                         "Mendrel", "a b#c",  "100% ok"};
    unsigned seed = 1;
    for (const std::string& name : names) {
        // The lengths run from 71,000 bytes for chunk1 to 76,000 for "100% ok", so no two of these
        // files could be swapped unnoticed.
        test::writePatternFile(dir + "/" + name, 70000 + seed * 1000, seed);
        ++seed;
    }
    test::writeTextFile(dir + "/empty", "");
    return joined(names, {"empty"});
}

// One server and folder to upload to. The label becomes part of the test's name, so GoogleTest
// needs it to be unique and made of letters, digits or underscores. The folder is relative to the
// server's root, and an empty one means the root itself.
struct Case
{
    const char* label;
    Kind kind;
    const char* remoteDirectory;
};

class UploadTo : public testing::TestWithParam<Case>
{
};

TEST_P(UploadTo, DeliversEveryFileByteForByteUnderItsOwnName)
{
    TempDir scratch;
    Server server(GetParam().kind, scratch);
    server.settings.remoteDirectory = GetParam().remoteDirectory;
    // The set lies beside the server's root, not in it, so a file found on the server can only
    // have come through the upload.
    const std::string local = scratch.file("set");
    std::filesystem::create_directory(local);
    const auto names = writeSet(local);

    TransferWorker worker;
    const auto session = uploadAll(worker, server.settings, local, names);
    ASSERT_TRUE(session);

    EXPECT_EQ(failures(*session), "");
    // Just the root was created before the server started, so a folder such as pub/in is not
    // prepared by this test.
    const std::string remote =
        (std::filesystem::path(server.root) / GetParam().remoteDirectory).string();
    // Sorted in a copy because namesIn is compared as a sorted list, while names keeps the order
    // of sending.
    auto expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::namesIn(remote), expected); // no temporary name left behind
    // Comparing inside EXPECT_TRUE keeps some 70,000 bytes of content out of the failure message,
    // which then shows just the name.
    for (const std::string& name : names)
        EXPECT_TRUE(test::readWholeFile(remote + "/" + name) ==
                    test::readWholeFile(local + "/" + name))
            << name;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UploadTo,
    testing::Values(Case{"plain", Kind::Plain, ""}, Case{"plainFolder", Kind::Plain, "pub/in"},
                    Case{"anonymous", Kind::PlainAnonymous, "incoming"}, Case{"tls", Kind::Tls, ""},
                    Case{"tlsFolder", Kind::Tls, "pub/in"}, Case{"sftp", Kind::Sftp, ""},
                    Case{"sftpFolder", Kind::Sftp, "pub/in"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(Upload, ReplacesAFileOfTheSameNameOnTheServer)
{
    for (const Kind kind : {Kind::Plain, Kind::Sftp}) {
        TempDir scratch;
        Server server(kind, scratch);
        // The older text has 14 bytes and the new one 13, so an old tail left in place would show
        // as well as an old file left whole.
        test::writeTextFile(server.root + "/chunk1", "an older chunk");
        test::writeTextFile(scratch.file("chunk1"), "the new chunk");
        TransferWorker worker;
        const auto session = openSession(worker, server.settings);
        ASSERT_TRUE(session);
        putAll(*session, scratch.path(), {"chunk1"});
        EXPECT_EQ(failures(*session), "");
        EXPECT_EQ(test::readWholeFile(server.root + "/chunk1"), "the new chunk");
    }
}

TEST(Upload, RefusedLoginEndsTheUploadWithTheServersReplyAndNoPassword)
{
    TempDir scratch;
    Server server(Kind::Plain, scratch);
    server.settings.password = "wrong-password";
    test::writeTextFile(scratch.file("chunk1"), "data");

    TransferWorker worker;
    const auto session = openSession(worker, server.settings);
    ASSERT_TRUE(session);
    putAll(*session, scratch.path(), {"chunk1"});
    ASSERT_TRUE(session->stopReason());
    // 530 is FTP's reply to a refused login. The message must carry it for the user, but not the
    // password that was tried.
    EXPECT_NE(session->stopReason()->describe().find("530"), std::string::npos)
        << session->stopReason()->describe();
    EXPECT_EQ(session->stopReason()->describe().find("wrong-password"), std::string::npos);
    // A stopped session takes no more files, so the refused login is not tried again for the next
    // one.
    EXPECT_FALSE(session->put(scratch.path(), {"chunk1"}));
    EXPECT_EQ(test::namesIn(server.root), std::vector<std::string>{});
}

TEST(Upload, SilentOrAbsentServerEndsTheUploadWithinItsTimeout)
{
    TempDir scratch;
    test::writeTextFile(scratch.file("chunk1"), "data");
    auto silent = std::make_unique<ServerProcess>(
        "ftp_server.py", std::vector<std::string>{scratch.path(), "stall"});
    // The port is kept because the second round needs it after the process is gone.
    const std::string port = silent->value("PORT");
    // Accepts and never answers, then is gone altogether.
    for (const char* expected : {"the server did not answer within 1 seconds", "connect"}) {
        // Both rounds use the same port. In the first, the script accepts the connection and stays
        // silent, so the one-second limit ends the upload; the reset at the end of that round
        // removes the server, and the second round fails to connect. The second reset finds an
        // empty pointer and does nothing.
        UploadSettings settings;
        settings.host = "127.0.0.1:" + port;
        settings.security = FtpSecurity::None;
        settings.timeouts = {std::chrono::seconds(1), std::chrono::seconds(1), 1,
                             std::chrono::seconds(1)};
        TransferWorker worker;
        const auto session = openSession(worker, settings);
        ASSERT_TRUE(session);
        putAll(*session, scratch.path(), {"chunk1"});
        ASSERT_TRUE(session->stopReason());
        EXPECT_NE(session->stopReason()->describe().find(expected), std::string::npos)
            << session->stopReason()->describe();
        silent.reset();
    }
}

// FTP reads the size back with MLST, or with SIZE from a server without it.
TEST(Upload, FileTheServerHoldsOnlyInPartIsAFailureNamingBothSizes)
{
    // One row for each way of reading a size back: MLST, SIZE, a folder listing, and a stat where
    // the listing states no sizes. With --truncate the server keeps half of what it gets: 35,000
    // of 70,000 bytes and 368,640 of 737,280.
    const std::pair<Kind, std::vector<std::string>> servers[] = {
        {Kind::Plain, {"--truncate"}},
        {Kind::Plain, {"--truncate", "--no-mlst"}},
        {Kind::Sftp, {"--truncate"}},
        {Kind::Sftp, {"--truncate", "--bare-listing"}}};
    for (const auto& [kind, options] : servers) {
        TempDir scratch;
        Server server(kind, scratch, options);
        TransferWorker worker;
        const auto session = putTwoChunks(worker, server, scratch, 70000, 737280);
        ASSERT_TRUE(session);
        EXPECT_EQ(failures(*session), "chunk1: the server holds 35,000 of 70,000 bytes\n"
                                      "chunk2: the server holds 368,640 of 737,280 bytes\n");
        EXPECT_FALSE(session->stopReason()); // the next file is tried all the same
    }
}

// The commands the server received, one per line, without the connection's
// state.
std::vector<std::string> commandsIn(const std::string& log)
{
    std::vector<std::string> commands;
    std::istringstream lines(test::readWholeFile(log));
    for (std::string line; std::getline(lines, line);)
        commands.push_back(line.substr(line.find(' ') + 1));
    return commands;
}

// After each rename one command reads the size back: MLST where FEAT offers
// it, SIZE otherwise; the features are asked for once.
TEST(Upload, SizeIsReadBackWithMlstWhereTheServerOffersItAndSizeOtherwise)
{
    for (const bool offered : {true, false}) {
        TempDir scratch;
        const std::string log = scratch.file("commands.log");
        std::vector<std::string> options{"--log=" + log};
        if (!offered)
            options.push_back("--no-mlst");
        Server server(Kind::Plain, scratch, options);
        TransferWorker worker;
        const auto session = putTwoChunks(worker, server, scratch, 1000, 2000);
        ASSERT_TRUE(session);
        session->close();
        EXPECT_EQ(failures(*session), "");

        const auto commands = commandsIn(log);
        const std::string check = offered ? "MLST " : "SIZE ";
        for (const std::string name : {"chunk1", "chunk2"}) {
            const auto stored =
                std::find(commands.begin(), commands.end(), "STOR ." + name + ".part");
            // Makes sure that three commands follow the STOR before stored + 4 is formed. A STOR
            // that is missing from the log fails here too, with a distance of 0.
            ASSERT_GE(std::distance(stored, commands.end()), 4) << name;
            // The three commands must come directly after the STOR. The file is stored under its
            // temporary name, renamed, and then checked under its final name, so the size that is
            // read belongs to the file as it will be found.
            EXPECT_EQ(std::vector(stored + 1, stored + 4),
                      (std::vector<std::string>{"RNFR ." + name + ".part", "RNTO " + name,
                                                check + name}));
        }
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "FEAT"), 1);
        // Two checks for two files over the whole log: a further SIZE or MLST elsewhere in the
        // session would make this count fail.
        EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                                [](const std::string& c) {
                                    return c.starts_with("SIZE ") || c.starts_with("MLST ");
                                }),
                  2);
    }
}

// Over SFTP a stat costs three requests per file, so the sizes of stored
// files are read back by listings of the folder, fewer as the set grows; a
// server whose listing states no sizes gets a stat per file instead.
TEST(Upload, SftpReadsSizesBackByListingTheFolderOrByStatWhereTheListingStatesNone)
{
    // The first round has a listing with sizes, the second one without. The files are the same, so
    // the difference in the counted requests comes from how the sizes are read back.
    for (const bool bare : {false, true}) {
        TempDir scratch;
        const std::string log = scratch.file("requests.log");
        std::vector<std::string> options{"--log=" + log};
        if (bare)
            options.push_back("--bare-listing");
        Server server(Kind::Sftp, scratch, options);
        const auto names = writeChunks(scratch, 40, 1000);
        TransferWorker worker;
        const auto session = uploadAll(worker, server.settings, scratch.path(), names);
        ASSERT_TRUE(session);

        EXPECT_EQ(failures(*session), "");
        std::vector<std::string> settled;
        for (const FileResult& result : session->results())
            settled.push_back(result.name);
        // Files settled together by one listing still get their results in this order.
        EXPECT_EQ(settled, names); // in the order they were sent
        std::map<std::string, int> requests;
        std::istringstream lines(test::readWholeFile(log));
        // The first word of a log line is the kind of request. Reading a kind that did not occur
        // gives 0, as the map's operator[] creates the missing entry.
        for (std::string line; std::getline(lines, line);)
            ++requests[line.substr(0, line.find(' '))];
        // Sending takes one OPEN per file. Without sizes in the listing, each check costs a STAT
        // and one more OPEN, so 40 files make 80.
        EXPECT_EQ(requests["OPEN"], bare ? 80 : 40) << "bare listing: " << bare;
        EXPECT_EQ(requests["STAT"], bare ? 40 : 0);
        EXPECT_EQ(requests["RENAME"], 40);
        EXPECT_EQ(requests["REMOVE"], 0); // no file of these names was there
        // With the doubling that ProofBatchTest shows, listings come after 1, 2, 4, 8, 16 and 32
        // files and once more at the end for the last eight. That makes seven, where a listing for
        // each file would make 40.
        EXPECT_LE(requests["LIST"], 8);
    }
}

// A server lost in the middle of a set: a file stored before it went, whose
// size still waited for a listing, fails as unproven instead of being left
// without a result, and the gone server is not asked again.
TEST(Upload, SftpFileWaitingForItsCheckFailsWhenTheServerIsGone)
{
    TempDir scratch;
    Server server(Kind::Sftp, scratch);
    const auto names = writeChunks(scratch, 4, 1000);
    TransferWorker worker;
    const auto session = openSession(worker, server.settings);
    ASSERT_TRUE(session);
    // chunk1 and chunk2 are proven as they arrive; chunk3 waits for a
    // listing due later.
    putAll(*session, scratch.path(), {names[0], names[1]});
    // Uses put directly because putAll ends with proveArrivals, which would settle chunk3 while
    // the server is still there.
    ASSERT_TRUE(session->put(scratch.path(), {names[2]}));
    session->waitWhileExecuting();
    // Two results after three files show that chunk3 is stored but still unproven, which the rest
    // of the test depends on.
    EXPECT_EQ(session->results().size(), 2u);

    // The server goes while the session is idle, so the next put is what discovers the loss.
    server.process.reset();
    ASSERT_TRUE(session->put(scratch.path(), {names[3]}));
    session->waitWhileExecuting();
    ASSERT_TRUE(session->stopReason());
    // False means that no check was started: the stopped session does not turn to the lost server
    // for chunk3.
    EXPECT_FALSE(session->proveArrivals());

    std::map<std::string, std::string> outcomes;
    for (const FileResult& result : session->results())
        outcomes[result.name] = result.outcome ? "" : result.outcome.error().describe();
    // Four entries mean that neither the waiting file nor the one that met the loss was dropped.
    EXPECT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes["chunk1"], "");
    EXPECT_EQ(outcomes["chunk2"], "");
    EXPECT_EQ(outcomes["chunk3"],
              "it was stored, but its size was not read back: the upload ended first");
    // The wording is left open here, because it depends on how the connection broke; that there is
    // a failure is what counts.
    EXPECT_NE(outcomes["chunk4"], "");
}

// OpenSSL sends TLS 1.3 session tickets after each handshake; closing a data
// connection with them unread once cut uploads short (kernel RST).
TEST(Upload, EveryFileArrivesWholeOverTlsWithSessionTicketsOnDataConnections)
{
    TempDir scratch;
    Server server(Kind::Tls, scratch, {"--tickets"});
    // Eight files of 737,280 bytes give eight data connections to close. The contents are compared
    // as well as the reported results, so a file cut short would show even if the session took it
    // for whole.
    const auto names = writeChunks(scratch, 8, 737280);
    TransferWorker worker;
    const auto session = uploadAll(worker, server.settings, scratch.path(), names);
    ASSERT_TRUE(session);
    EXPECT_EQ(failures(*session), "");
    for (const std::string& name : names)
        EXPECT_TRUE(test::readWholeFile(server.root + "/" + name) ==
                    test::readWholeFile(scratch.file(name)))
            << name;
}

// The remote folder as session lists it; a failed listing fails the test.
RemoteSizes listedFiles(UploadSession& session)
{
    // EXPECT is used because an ASSERT macro returns without a value and so does not compile in a
    // function that returns one. After a failure the caller gets an empty map and the test goes
    // on.
    EXPECT_TRUE(session.list());
    session.waitWhileExecuting();
    const auto files = session.remoteFiles();
    EXPECT_TRUE(files.ok()) << (files ? std::string() : files.error().describe());
    return files ? files.value() : RemoteSizes{};
}

TEST(Upload, ListingGivesTheRemoteFilesWithTheirSizesAndNothingForAFolderNotThereYet)
{
    for (const Kind kind : {Kind::Plain, Kind::Tls, Kind::Sftp}) {
        TempDir scratch;
        Server server(kind, scratch);
        server.settings.remoteDirectory = "pub/in";
        TransferWorker worker;
        {
            // The first session looks before anything was uploaded. A folder that does not exist
            // yet must read as an empty listing, not as an error, so that a first upload finds
            // nothing to skip.
            const auto session = openSession(worker, server.settings);
            ASSERT_TRUE(session);
            EXPECT_TRUE(listedFiles(*session).empty());
        }
        test::writePatternFile(scratch.file("chunk1"), 12345, 1);
        test::writeTextFile(scratch.file("a b"), "data");
        const auto session = openSession(worker, server.settings);
        ASSERT_TRUE(session);
        putAll(*session, scratch.path(), {"chunk1", "a b"});
        // Created after the upload, when pub/in exists. It must not show up among the files listed
        // below.
        std::filesystem::create_directory(server.root + "/pub/in/folder");
        // The same session lists after it has uploaded, so the new files must be seen with their
        // sizes: 4 bytes for "data" and 12,345 for the pattern file.
        EXPECT_EQ(listedFiles(*session), (RemoteSizes{{"a b", 4}, {"chunk1", 12345}}));
    }
}

// MLSD lines that break the form are no files of a size, whatever a
// lenient reading would make of them.
TEST(Upload, MlsdLinesThatBreakTheFormAreTakenForNoFile)
{
    TempDir scratch;
    // The first five lines each break the form in another way: letters after the digits, two
    // types, two sizes, an empty size and a negative one. The sixth is well formed and shows that
    // a bad line does not spoil those after it.
    test::writeTextFile(scratch.file("lines"), "type=file;size=1000000XYZ; chunk1\r\n"
                                               "type=file;type=dir;size=10; chunk2\r\n"
                                               "type=file;size=10;size=20; chunk3\r\n"
                                               "type=file;size=; chunk4\r\n"
                                               "type=file;size=-7; chunk5\r\n"
                                               "type=file;size=7; chunk6\r\n");
    Server server(Kind::Plain, scratch, {"--mlsd-lines=" + scratch.file("lines")});
    TransferWorker worker;
    const auto session = openSession(worker, server.settings);
    ASSERT_TRUE(session);
    EXPECT_EQ(listedFiles(*session), (RemoteSizes{{"chunk6", 7}}));
}

TEST(Upload, ListingBeyondItsLimitIsSaidSoWithTheLimit)
{
    TempDir scratch;
    // 72 << 20 is 75,497,472 bytes, 8 MiB more than the 64 MiB limit named in the message below.
    Server server(Kind::Plain, scratch, {"--mlsd-padding=" + std::to_string(72 << 20)});
    TransferWorker worker;
    const auto session = openSession(worker, server.settings);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->list());
    // Going over the limit is found out while the listing is being received, so list itself still
    // succeeds and the error is read after the wait.
    session->waitWhileExecuting();
    ASSERT_FALSE(session->remoteFiles().ok());
    EXPECT_EQ(session->remoteFiles().error().describe(),
              "the listing exceeded its limit of 64 MiB, which no chunk set comes near");
}

TEST(Upload, CancelStopsASlowTransferAndLeavesNoPartialFileOnTheServer)
{
    for (const Kind kind : {Kind::Plain, Kind::Sftp}) {
        TempDir scratch;
        // The FTP server gets an option that slows it down, so that a file of 4 MiB is still under
        // way when the cancel comes.
        Server server(kind, scratch,
                      kind == Kind::Plain ? std::vector<std::string>{"--slow=65536"}
                                          : std::vector<std::string>{});
        // SFTP has no slow server: a file big enough to be caught in flight.
        const std::int64_t length = kind == Kind::Plain ? 4 << 20 : 512 << 20;
        test::writePatternFile(scratch.file("chunk1"), length, 1);
        TransferWorker worker;
        const auto session = openSession(worker, server.settings);
        ASSERT_TRUE(session);
        ASSERT_TRUE(session->put(scratch.path(), {"chunk1"}));
        // Waits in steps of 10 ms until the first bytes are out. The second condition ends the
        // loop if the transfer finishes or fails without sending anything.
        while (session->bytesSent() == 0 && session->executing())
            session->waitWhileExecuting(std::chrono::milliseconds(10));
        // Without a transfer in flight the cancel would prove nothing, so the test stops here if
        // the file was too quick.
        ASSERT_TRUE(session->executing());
        session->cancel();
        // cancel only asks for the stop; the result is there once the work has ended.
        session->waitWhileExecuting();
        // The cancelled file still gets its result, with a kind of its own that callers can tell
        // from a failure.
        ASSERT_EQ(session->results().size(), 1u);
        EXPECT_EQ(session->results()[0].outcome.error().kind, core::ErrorKind::Cancelled);
        EXPECT_FALSE(session->put(scratch.path(), {"chunk1"}));

        // Removing the partial file still works on a session that refuses new files. It is given
        // the final name, not the temporary one, and runs in the background like a put, so the
        // folder is read after another wait.
        ASSERT_TRUE(session->removePartial("chunk1"));
        session->waitWhileExecuting();
        EXPECT_EQ(test::namesIn(server.root), std::vector<std::string>{});
    }
}

// A connection lost in the middle of a file: what arrived of it is removed
// on a new connection, and the loss is what the file reports.
TEST(Upload, FileThatFailsMidTransferLeavesNoPartialFileOnTheServer)
{
    TempDir scratch;
    const std::string log = scratch.file("commands.log");
    // The connection is cut after 100,000 of the file's 4,194,304 bytes, well inside the transfer.
    Server server(Kind::Plain, scratch, {"--cut-after=100000", "--log=" + log});
    test::writePatternFile(scratch.file("chunk1"), 4 << 20, 1);
    TransferWorker worker;
    const auto session = openSession(worker, server.settings);
    ASSERT_TRUE(session);
    putAll(*session, scratch.path(), {"chunk1"});
    const auto results = session->results();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_FALSE(results[0].outcome.ok());
    // The reference points into the local copy of the results, which lives to the end of the test.
    const core::Error& failure = results[0].outcome.error();
    EXPECT_NE(failure.kind, core::ErrorKind::Cancelled);
    // The clean-up runs after the loss and sends a DELE. Its command must not take the place of
    // the real cause in what the user reads.
    EXPECT_EQ(failure.describe().find("DELE"), std::string::npos) << failure.describe();
    ASSERT_TRUE(session->stopReason());
    // A lost connection ends the whole session, and the file and the session give the same reason.
    EXPECT_EQ(session->stopReason()->describe(), failure.describe());
    EXPECT_EQ(test::namesIn(server.root), std::vector<std::string>{});
    const auto commands = commandsIn(log);
    // The empty folder alone could also mean that the server dropped the part itself; the logged
    // command shows that the client removed it.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "DELE .chunk1.part"), commands.end());
}

// With the "Anonymous" box off, a user named "anonymous" is an ordinary user:
// the login goes inside TLS like any other.
TEST(Upload, UserNamedAnonymousGetsTheTlsTheSettingAsksFor)
{
    TempDir scratch;
    const std::string root = scratch.file("root");
    const std::string log = scratch.file("commands.log");
    std::filesystem::create_directory(root);
    // The process is started directly because Server has a fixed login, and this test needs the
    // user name "Anonymous".
    const ServerProcess process("ftp_server.py",
                                {root, "tls", "Anonymous", kPassword, "--log=" + log});
    test::writeTextFile(scratch.file("chunk1"), "data");
    // The security setting is not touched, so the default has to lead to TLS here, whatever the
    // user is called.
    UploadSettings settings;
    settings.host = "127.0.0.1:" + std::to_string(process.port());
    settings.user = "Anonymous";
    settings.password = kPassword;
    settings.caFile = process.value("CA");
    TransferWorker worker;
    const auto session = openSession(worker, settings);
    ASSERT_TRUE(session);
    putAll(*session, scratch.path(), {"chunk1"});
    session->close();
    EXPECT_EQ(failures(*session), "");
    const std::string commands = test::readWholeFile(log);
    // A log line starts with the connection's state. The password must appear after "tls", and
    // neither the user name nor the password after "clear", so the login waited until encryption
    // was on.
    EXPECT_NE(commands.find("tls PASS " + kPassword + "\n"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("clear PASS"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("clear USER"), std::string::npos) << commands;
}

struct LoginCase
{
    const char* label;
    const char* user;
    const char* password;
    // The name the message has to begin with, which tells the user which of the two fields to
    // correct.
    const char* field;
};

class ControlCharacterIn : public testing::TestWithParam<LoginCase>
{
};

TEST_P(ControlCharacterIn, LoginFieldIsRefusedByNameBeforeConnecting)
{
    TempDir scratch;
    const std::string log = scratch.file("commands.log");
    Server server(Kind::Plain, scratch, {"--log=" + log});
    server.settings.user = GetParam().user;
    server.settings.password = GetParam().password;
    TransferWorker worker;
    // The refusal comes from open itself, before a file is put, so a bad login gives no session at
    // all.
    const auto opened = UploadSession::open(worker, server.settings);
    ASSERT_FALSE(opened.ok());
    const std::string why = opened.error().describe();
    EXPECT_TRUE(why.starts_with(std::string(GetParam().field) + ": ")) << why;
    // DELE occurs in the rejected values, so finding it would mean that the message repeats what
    // was typed.
    EXPECT_EQ(why.find("DELE"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(log)); // no connection was made
}

// FTP commands end at a line end, so one inside a user name or password would start a command of
// its own. A lone LF is refused like CR LF, and so is DEL, the control character above the
// printable ASCII range.
INSTANTIATE_TEST_SUITE_P(
    Fields, ControlCharacterIn,
    testing::Values(LoginCase{"userCrLf", "bob\r\nDELE important.txt", "pw", "FTP user name"},
                    LoginCase{"userLf", "bob\nDELE important.txt", "pw", "FTP user name"},
                    LoginCase{"passwordCrLf", "bob", "pw\r\nDELE important.txt", "FTP password"},
                    LoginCase{"passwordDel", "bob", "pw\x7f", "FTP password"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(Upload, ServerDiskFullIsNamedAndLeavesNothingUnderTheFilesName)
{
    TempDir scratch;
    Server server(Kind::Plain, scratch);
    test::writeTextFile(scratch.file("full1"), "data");
    test::writeTextFile(scratch.file("chunk2"), "more");
    TransferWorker worker;
    const auto session = openSession(worker, server.settings);
    ASSERT_TRUE(session);
    // The failing file goes first, so that the second one shows whether the session carries on.
    putAll(*session, scratch.path(), {"full1", "chunk2"});
    const auto results = session->results();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_FALSE(results[0].outcome.ok());
    const std::string refused = results[0].outcome.error().describe();
    // 552 is FTP's reply for storage that is used up. It concerns this file and not the
    // connection, so chunk2 still succeeds and there is no stop reason.
    EXPECT_NE(refused.find("552"), std::string::npos) << refused;
    EXPECT_TRUE(results[1].outcome.ok());
    EXPECT_FALSE(session->stopReason());
    EXPECT_FALSE(std::filesystem::exists(server.root + "/full1"));
}

TEST(Upload, TlsIsRequiredAndItsCertificateChecked)
{
    TempDir scratch;
    test::writeTextFile(scratch.file("chunk1"), "data");
    TransferWorker worker;
    {
        Server plain(Kind::Plain, scratch);
        // The server offers no TLS but the client insists on it. The upload must stop rather than
        // go on in the clear, so the server's folder stays empty.
        plain.settings.security = FtpSecurity::Tls;
        const auto session = openSession(worker, plain.settings);
        putAll(*session, scratch.path(), {"chunk1"});
        EXPECT_TRUE(session->stopReason());
        EXPECT_EQ(test::namesIn(plain.root), std::vector<std::string>{});
    }
    {
        // A folder of its own gives this server a fresh root, while chunk1 is still read from
        // scratch, which the three parts share.
        TempDir other;
        Server plain(Kind::Plain, other);
        // The same kind of server as above, but here TLS is a preference, so the upload goes on
        // without it.
        plain.settings.security = FtpSecurity::TlsIfOffered;
        const auto session = openSession(worker, plain.settings);
        putAll(*session, scratch.path(), {"chunk1"});
        EXPECT_EQ(failures(*session), "");
    }
    {
        TempDir other;
        Server tls(Kind::Tls, other);
        tls.settings.caFile.clear(); // the system's store does not know the test's certificate
        const auto session = openSession(worker, tls.settings);
        putAll(*session, scratch.path(), {"chunk1"});
        // The server's TLS works, so what ends this upload is a certificate that cannot be
        // verified, and the message must say so.
        ASSERT_TRUE(session->stopReason());
        EXPECT_NE(session->stopReason()->describe().find("certificate"), std::string::npos)
            << session->stopReason()->describe();
    }
}

TEST(Upload, UnknownSftpHostKeyIsOfferedThenTrustedThenAChangedKeyRefused)
{
    TempDir scratch;
    test::writeTextFile(scratch.file("chunk1"), "data");
    TransferWorker worker;
    std::string trusted;
    {
        Server server(Kind::Sftp, scratch);
        // Without a trusted key the session starts as on a first visit to this server.
        server.settings.hostKey.clear();
        const auto session = openSession(worker, server.settings);
        // Connects just to learn the key. This comes before the first put, since nothing may be
        // sent to a host that is not trusted yet.
        ASSERT_TRUE(session->checkHostKey());
        session->waitWhileExecuting();
        // The key is compared with the fingerprint the server script reports, so the value a user
        // would confirm is the real one.
        EXPECT_EQ(session->offeredHostKey(), server.process->value("FINGERPRINT"));
        // Asking for the key is not an upload and leaves no file result.
        EXPECT_TRUE(session->results().empty());

        // The same session goes on with the accepted key; it does not have to be opened again.
        session->trustHostKey(session->offeredHostKey());
        trusted = server.process->value("FINGERPRINT");
        putAll(*session, scratch.path(), {"chunk1"});
        EXPECT_EQ(failures(*session), "");
        EXPECT_EQ(test::readWholeFile(server.root + "/chunk1"), "data");
    }
    TempDir other;
    // Another key file name makes this server present a different key, as if the host behind a
    // known address had changed.
    Server changed(Kind::Sftp, other, {}, "another-key");
    // Replaces the matching fingerprint that Server filled in with the one trusted before.
    changed.settings.hostKey = trusted;
    const auto session = openSession(worker, changed.settings);
    putAll(*session, scratch.path(), {"chunk1"});
    ASSERT_TRUE(session->stopReason());
    // The message names the key that was trusted, so the user can compare it with what the server
    // now shows.
    EXPECT_NE(session->stopReason()->describe().find("not the trusted " + trusted),
              std::string::npos)
        << session->stopReason()->describe();
    // The key is checked before the file is sent, so the changed server has received nothing.
    EXPECT_EQ(test::namesIn(changed.root), std::vector<std::string>{});
}

TEST(Upload, CertificateFileThatIsNoSmallRegularFileIsRefusedByName)
{
    test::TempDir folder;
    TransferWorker worker;
    // No server is started in this test, so open has to judge the certificate file by itself,
    // without a connection. Each path has to be named in its own message.
    for (const std::string& caFile : test::unboundedFiles(folder)) {
        UploadSettings settings;
        settings.host = "127.0.0.1";
        settings.caFile = caFile;
        const auto opened = UploadSession::open(worker, settings);
        ASSERT_FALSE(opened.ok()) << caFile;
        EXPECT_NE(opened.error().describe().find(caFile + ": the certificate file cannot be used"),
                  std::string::npos)
            << opened.error().describe();
    }
}

} // namespace
} // namespace quarvel::ftp
