/*
 * Checks how two kinds of folder listing become a map from file name to size, and how that map
 * decides what an upload still has to send. Lines that give no regular file with a size are
 * dropped without an error.
 */
#include "ftp/RemoteListing.h"

#include <gtest/gtest.h>

namespace quarvel::ftp {
namespace {

TEST(RemoteListing, MlsdGivesFilesWithTheirSizesAndLeavesFoldersOut)
{
    // The name is what follows the first space, so "a b;c.dat" stays whole despite its space and
    // semicolon. A file without a size fact is left out, as it could not be compared.
    const RemoteSizes files =
        filesOfMlsd("type=cdir;perm=el; .\r\n"
                    "type=file;size=737280;modify=20261216170000;perm=r; chunk1\r\n"
                    "Type=File;Size=12;Modify=20261216170000; a b;c.dat\r\n"
                    "type=dir;size=4096; pub\r\n"
                    "type=file;modify=20261216170000; nosize\r\n"
                    "garbage line\r\n");
    EXPECT_EQ(files, (RemoteSizes{{"chunk1", 737280}, {"a b;c.dat", 12}}));
}

TEST(RemoteListing, LongListingGivesRegularFilesWithTheirSizes)
{
    // The name runs to the end of the line, spaces included, and the date may end in a time or a
    // year.
    const RemoteSizes files =
        filesOfLongListing("drwxr-xr-x    2 bob  bob      4096 Dec 16 17:00 pub\n"
                           "-rw-r--r--    1 bob  bob    737280 Dec 16 17:00 chunk1\n"
                           "-rw-r--r--    1 bob  bob        12 Jan  1  2025 a b c\n"
                           "lrwxrwxrwx    1 bob  bob         5 Dec 16 17:00 link -> x\n"
                           "-rw-r--r-- short line\n");
    EXPECT_EQ(files, (RemoteSizes{{"chunk1", 737280}, {"a b c", 12}}));
}

TEST(RemoteListing, SendsWhatIsMissingOrOfAnotherSizeInTheSetsOrder)
{
    const RemoteSizes remote{{"chunk1", 10}, {"chunk2", 5}, {"other", 1}};
    const auto names = [](const std::vector<core::SetFile>& files) {
        std::vector<std::string> sent;
        for (const core::SetFile& file : files)
            sent.push_back(file.name);
        return sent;
    };
    // Lengths pair with files by position. The server's chunk2 has 5 bytes, not 10, chunk3 and
    // slice.dat are absent, and "other" plays no part.
    EXPECT_EQ(names(filesToSend({{"chunk1", 10}, {"chunk2", 10}, {"chunk3", 10}, {"slice.dat", {}}},
                                {10, 10, 10, 320}, remote)),
              (std::vector<std::string>{"chunk2", "chunk3", "slice.dat"}));
    EXPECT_EQ(names(filesToSend({{"chunk1", 10}}, {10}, remote)), std::vector<std::string>{});
}

} // namespace
} // namespace quarvel::ftp
