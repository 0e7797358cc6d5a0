// A host-key check that throws inside libcurl's callback must end the upload
// with a message, not std::terminate. This executable links its own
// hostKeyFingerprint, which throws, in place of the library's.
#include "ftp/HostKeyFingerprint.h"
#include "ftp/UploadSession.h"

#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace quarvel::ftp {

std::string hostKeyFingerprint(const unsigned char*, std::size_t)
{
    throw std::runtime_error("the digest could not be taken");
}

namespace {

TEST(HostKeyCheck, AThrowingCheckEndsTheUploadWithAMessage)
{
    test::TempDir scratch;
    const std::string root = scratch.file("root");
    std::filesystem::create_directory(root);
    test::writeTextFile(scratch.file("chunk1"), "data");
    test::ServerProcess server("sftp_server.py", {root, scratch.file("hostkey"), "u", "p"});
    UploadSettings settings;
    settings.host = "sftp://127.0.0.1:" + std::to_string(server.port());
    settings.user = "u";
    settings.password = "p";
    settings.hostKey = server.value("FINGERPRINT");
    transfer::TransferWorker worker;
    auto opened = UploadSession::open(worker, settings);
    ASSERT_TRUE(opened.ok()) << opened.error().describe();
    UploadSession& session = *opened.value();

    ASSERT_TRUE(session.put(scratch.path(), {"chunk1"}));
    session.waitWhileExecuting();
    ASSERT_TRUE(session.stopReason());
    EXPECT_NE(session.stopReason()->describe().find("the digest could not be taken"),
              std::string::npos)
        << session.stopReason()->describe();
    EXPECT_FALSE(std::filesystem::exists(root + "/chunk1"));
}

} // namespace
} // namespace quarvel::ftp
