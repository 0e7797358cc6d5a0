/*
 * Feeds ProofReplies whole conversations, one line at a time in both directions, and then asks
 * what it learned: whether MLST can be used and which size the check was given. What a reply line
 * means depends on the command sent before it, so the order of the lines matters. The last test
 * covers the command that is chosen from the first answer.
 */
#include "ftp/ProofReplies.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarvel::ftp {
namespace {

// A conversation: lines the client sent start with ">", the rest are the
// server's.
struct Conversation
{
    const char* label;
    std::vector<const char*> lines;
    std::optional<bool> mlstOffered;
    std::optional<std::int64_t> size;
};

class Replies : public testing::TestWithParam<Conversation>
{
};

TEST_P(Replies, SayWhetherMlstIsOfferedAndWhichSizeTheCheckWasGiven)
{
    ProofReplies replies;
    for (const std::string line : GetParam().lines) {
        // The marker is cut off and CR LF is added, so both calls get a line as it travels on the
        // control connection.
        if (line.starts_with('>'))
            replies.sent(line.substr(1) + "\r\n");
        else
            replies.received(line + "\r\n");
    }
    // The answer has three states: empty while FEAT has not been asked, false when it was refused
    // or MLST comes without the size fact, and true otherwise.
    EXPECT_EQ(replies.mlstOffered(), GetParam().mlstOffered);
    EXPECT_EQ(replies.statedSize(), GetParam().size);
}

// In "numberInAnotherReply" both "213 737280" and an entry with size=5 appear, but after STOR and
// RNTO. Neither may count as a size, because neither SIZE nor MLST was asked.
// "lastFactWithoutSemicolon" shows that case is ignored and that the final fact needs no
// semicolon.
INSTANTIATE_TEST_SUITE_P(
    Conversations, Replies,
    testing::Values(
        Conversation{"featOffersMlst",
                     {">FEAT", "211-Features supported:", " EPSV",
                      " MLST type*;perm*;size*;modify*;", " SIZE", "211 End FEAT."},
                     true,
                     std::nullopt},
        Conversation{"mlstWithoutTheSizeFact",
                     {">FEAT", "211-Features:", " MLST type*;modify*;", "211 End"},
                     false,
                     std::nullopt},
        Conversation{"lastFactWithoutSemicolon",
                     {">FEAT", "211-Features:", " mlst Type*;Size*", "211 End"},
                     true,
                     std::nullopt},
        Conversation{"featRefused", {">FEAT", "500 Command not understood."}, false, std::nullopt},
        Conversation{"noFeatYet", {">RNTO chunk1", "250 Renaming ok."}, std::nullopt, std::nullopt},
        Conversation{"mlstEntry",
                     {">MLST chunk7", "250-Listing \"/chunk7\":",
                      " type=file;size=114688;modify=20261216; /chunk7", "250 End MLST."},
                     std::nullopt,
                     114688},
        Conversation{"sizeReply", {">SIZE chunk7", "213 737280"}, std::nullopt, 737280},
        Conversation{"numberInAnotherReply",
                     {">STOR .chunk7.part", "226 Transfer complete, 213 737280 bytes.",
                      ">RNTO chunk7", " type=file;size=5; chunk7", "250 Ok"},
                     std::nullopt,
                     std::nullopt},
        Conversation{
            "sizeRefused", {">SIZE chunk7", "550 No such file."}, std::nullopt, std::nullopt}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(SizeCommand, IsMlstWhereOfferedAndSizeOtherwise)
{
    EXPECT_EQ(sizeCommand(true, "a b"), "MLST a b");
    EXPECT_EQ(sizeCommand(false, "chunk1"), "SIZE chunk1");
}

} // namespace
} // namespace quarvel::ftp
