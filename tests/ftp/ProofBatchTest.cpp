#include "ftp/ProofBatch.h"

#include <gtest/gtest.h>

namespace quarvel::ftp {
namespace {

// How many of count files of length bytes, sent one by one, found a
// listing due right after them.
int listingsFor(int count, std::int64_t length)
{
    ProofBatch batch;
    int listings = 0;
    for (int i = 0; i < count; ++i) {
        batch.add({"chunk" + std::to_string(i + 1), length});
        if (batch.due()) {
            ++listings;
            batch.failAll(core::Error::other("proven elsewhere"));
        }
    }
    return listings;
}

TEST(ProofBatch, LargeFilesAreProvenOneByOneSmallOnesInGrowingBatches)
{
    EXPECT_EQ(listingsFor(11, 100 << 20), 11);
    // 1, 2, 4, 8, ... 1,024 files proven: each listing doubles the set.
    EXPECT_EQ(listingsFor(2000, 100000), 11);
}

TEST(ProofBatch, FolderCrowdedWithOtherFilesMakesListingsRarer)
{
    ProofBatch batch;
    batch.add({"chunk1", 100000});
    ASSERT_TRUE(batch.due());
    batch.sawListing(100000); // the folder holds 100,000 other files
    batch.failAll(core::Error::other("proven elsewhere"));
    int due = 0;
    for (int i = 2; i <= 2000; ++i) {
        batch.add({"chunk" + std::to_string(i), 100000});
        due += batch.due() ? 1 : 0;
    }
    EXPECT_EQ(due, 0); // the last listing, at the end, proves them all
}

// Long names follow no fixed format: a listing proves a file only by
// stating its own size, and leaves any other for a check of its own.
TEST(ProofBatch, ListingProvesFilesInOrderUpToTheFirstItDoesNotStateAtItsSize)
{
    ProofBatch batch;
    for (int i = 1; i <= 4; ++i)
        batch.add({"chunk" + std::to_string(i), i * 10});
    const RemoteSizes listing{{"chunk1", 10}, {"chunk2", 7}, {"chunk4", 40}};

    const auto first = batch.settleFirstBy(listing);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "chunk1");
    EXPECT_TRUE(first->outcome.ok());
    EXPECT_FALSE(batch.settleFirstBy(listing)); // chunk2 at another size
    EXPECT_EQ(batch.takeFirst()->name, "chunk2");
    EXPECT_FALSE(batch.settleFirstBy(listing)); // chunk3 not listed
    ASSERT_TRUE(batch.first());
    EXPECT_EQ(batch.takeFirst()->length, 30);
    EXPECT_EQ(batch.settleFirstBy(listing)->name, "chunk4");
    EXPECT_TRUE(batch.empty());
}

} // namespace
} // namespace quarvel::ftp
