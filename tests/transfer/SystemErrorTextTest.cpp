/*
 * Checks that errno numbers inside error messages are replaced by the system's own words, and that
 * text without such a number passes through unchanged.
 */
#include "transfer/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace quarvel::transfer {
namespace {

TEST(SystemErrorText, ReplacesEveryErrnoNumberWithTheSystemsWords)
{
    // Asked from strerror, not written out, because the wording depends on the C library; 104 and
    // 115 are the Linux numbers.
    const std::string reset = std::strerror(ECONNRESET);
    const std::string progress = std::strerror(EINPROGRESS);
    EXPECT_EQ(withSystemErrorTexts("response reading failed (errno: 115)"),
              "response reading failed (" + progress + ")");
    EXPECT_EQ(withSystemErrorTexts("OpenSSL SSL_write: Broken pipe, errno 104"),
              "OpenSSL SSL_write: Broken pipe, " + reset);
    EXPECT_EQ(withSystemErrorTexts("errno 104 then errno: 115"), reset + " then " + progress);
}

TEST(SystemErrorText, LeavesOtherTextAlone)
{
    // Includes "errno" with no number after it and numbers without "errno".
    for (const char* text : {"", "Login denied", "errno", "errno: none", "the errno: ", "213 5"})
        EXPECT_EQ(withSystemErrorTexts(text), text);
}

} // namespace
} // namespace quarvel::transfer
