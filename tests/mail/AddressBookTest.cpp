/*
 * Exercises the vCard reader and writer, the address book file built on them, and the lookup that
 * turns typed text into a recipient. The vCard tests work on text in memory or on fixture files
 * and check what is kept, what is skipped by line number and whether the end was cut off. The book
 * tests use a fresh temporary folder and follow load, add, save and import. There load and
 * importFrom return a report with an optional error, while save returns the error itself, so a
 * false result means success.
 */
#include "mail/AddressBook.h"
#include "mail/VCard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using quarvel::mail::AddressBook;
using quarvel::mail::Contact;
using quarvel::mail::readVCards;
using quarvel::mail::resolveRecipient;
using quarvel::mail::writeVCards;
using quarvel::test::readWholeFile;
using quarvel::test::TempDir;
using quarvel::test::writeTextFile;

namespace {

std::string fixture(const char* name)
{
    return std::string(QUARVEL_MAIL_TEST_DATA) + "/" + name;
}

// The contacts cover what the format has to encode: a comma and a semicolon, a name longer than
// one line, a line break inside a value, and an empty address. Other lines such as TEL must come
// back unchanged too.
TEST(VCard, RoundTripKeepsTextExactly)
{
    const std::vector<Contact> contacts{
        {"Ünal Öztürk, Sales; Europe", "unal@example.com.tr", {}},
        {"A very long name that goes on and on, well past the seventy-five octets of a line "
         "— ünïcödé included",
         "long@example.org",
         {"TEL;TYPE=work:+1 555 0100"}},
        {"Two\nlines", "two@example.org", {}},
        {"No address", "", {}}};
    const std::string text = writeVCards(contacts);
    EXPECT_NE(text.find("VERSION:4.0\r\n"), std::string::npos);
    const auto reading = readVCards(text);
    EXPECT_EQ(reading.contacts, contacts);
    EXPECT_TRUE(reading.skippedLines.empty());
    EXPECT_FALSE(reading.truncated);
}

TEST(VCard, FoldsAt75OctetsWithoutSplittingACharacter)
{
    // With a two-byte letter at each end the name is 204 octets, so it cannot fit on fewer than
    // three lines of 75.
    const std::string name(200, 'x');
    const std::string text = writeVCards({{"é" + name + "é", "a@example.org", {}}});
    std::size_t start = 0;
    for (auto end = text.find("\r\n"); end != std::string::npos;
         start = end + 2, end = text.find("\r\n", start)) {
        EXPECT_LE(end - start, 75u);
        // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80. The
        // "é" is C3 A9: a line may start with C3, but starting with A9 would mean the letter was
        // split.
        EXPECT_NE(static_cast<unsigned char>(text[start]) & 0xC0, 0x80);
        // A folded line begins with a space that belongs to the fold, so the first octet of the
        // text itself is one further on.
        if (text[start] == ' ') {
            EXPECT_NE(static_cast<unsigned char>(text[start + 1]) & 0xC0, 0x80);
        }
    }
}

TEST(VCard, ReadsADesktopExportInVersion3)
{
    const auto reading = readVCards(readWholeFile(fixture("desktop-3.0.vcf")));
    ASSERT_EQ(reading.contacts.size(), 2u);
    const Contact& asa = reading.contacts[0];
    EXPECT_EQ(asa.name, "Åsa Lindqvist");
    EXPECT_EQ(asa.address, "asa.lindqvist@work.example.se"); // preferred, folded
    // The address that was not chosen stays among the other lines, so reading a card with two
    // addresses loses neither.
    ASSERT_EQ(asa.otherLines.size(), 4u);
    EXPECT_EQ(asa.otherLines[0], "N:Lindqvist;Åsa;;;");
    EXPECT_EQ(asa.otherLines[1], "EMAIL:asa.home@example.se");
    EXPECT_EQ(reading.contacts[1].name, "Minh Ng"); // no FN: taken from N
    EXPECT_EQ(reading.contacts[1].address, "minh.ng@example.org");
    EXPECT_TRUE(reading.skippedLines.empty());
}

TEST(VCard, ReadsAnOlderExportWithCharsetAndQuotedPrintable)
{
    const auto reading = readVCards(readWholeFile(fixture("legacy-2.1.vcf")));
    ASSERT_EQ(reading.contacts.size(), 2u);
    EXPECT_EQ(reading.contacts[0].name, "Jürgen Müller (Vertrieb)");
    EXPECT_EQ(reading.contacts[0].address, "juergen.mueller@example.de");
    EXPECT_EQ(reading.contacts[1].name, "No Mail Person");
    EXPECT_EQ(reading.contacts[1].address, "");
    // One unusable line is reported by its number, and both cards still load.
    EXPECT_EQ(reading.skippedLines, std::vector<int>{7});
}

TEST(VCard, LoadsWhatItCanOfDamagedText)
{
    const auto notVCard = readVCards("name,email\nBob,bob@example.org\n");
    EXPECT_TRUE(notVCard.contacts.empty());
    // Line numbers count from 1, and the heading line counts as well.
    EXPECT_EQ(notVCard.skippedLines, (std::vector<int>{1, 2}));

    // The text stops inside the EMAIL line and has no END:VCARD. The card is still delivered with
    // its name, and truncated tells the caller that something is missing.
    const auto cut = readVCards("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cut Off\r\nEMAIL:cut@exa");
    EXPECT_TRUE(cut.truncated);
    ASSERT_EQ(cut.contacts.size(), 1u);
    EXPECT_EQ(cut.contacts[0].name, "Cut Off");
    // The length is given because the text starts with a NUL, where a string built from the
    // pointer alone would end at once.
    EXPECT_EQ(readVCards(std::string("\0\xff\x01:::\n", 7)).contacts.size(), 0u);
}

TEST(AddressBookFile, MissingFileIsAnEmptyBookAndSaveReplacesByRename)
{
    TempDir dir;
    AddressBook book(dir.file("data/addressbook.vcf"));
    const auto first = book.load();
    EXPECT_FALSE(first.error);
    EXPECT_TRUE(book.contacts().empty());
    EXPECT_FALSE(std::filesystem::exists(book.path())); // loading writes nothing

    book.add({"Bob", "bob@example.org", {}});
    ASSERT_FALSE(book.save());
    // The second save meets an existing file, which the first did not, so both ways of writing are
    // covered.
    book.add({"Carol", "carol@example.org", {}});
    ASSERT_FALSE(book.save());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("data")),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind

    AddressBook again(book.path());
    again.load();
    EXPECT_EQ(again.contacts(), book.contacts());
}

TEST(AddressBookFile, ImportAddsOnlyNewAddresses)
{
    TempDir dir;
    AddressBook book(dir.file("addressbook.vcf"));
    // The fixture holds this address in lower case. Two contacts are read but only one is added,
    // so addresses must be compared without regard to case, and the entry already present keeps
    // its place and name.
    book.add({"Minh", "MINH.NG@example.org", {}});
    const auto report = book.importFrom(fixture("desktop-3.0.vcf"));
    EXPECT_FALSE(report.error);
    EXPECT_EQ(report.contactsRead, 2u);
    ASSERT_EQ(book.contacts().size(), 2u);
    EXPECT_EQ(book.contacts()[1].name, "Åsa Lindqvist");
}

TEST(AddressBookFile, RefusesWhatIsNoFile)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.vcf");
    // Opening a pipe for reading blocks until a writer appears, so a load that did not check the
    // file type first would hang here instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    AddressBook book(fifo);
    const auto report = book.load();
    ASSERT_TRUE(report.error);
    EXPECT_NE(report.error->find("pipe.vcf"), std::string::npos);
    EXPECT_TRUE(book.importFrom(dir.path()).error);
}

TEST(AddressBookFile, ABookThatCouldNotBeReadIsNeverWrittenOver)
{
    TempDir dir;
    const std::string path = dir.file("addressbook.vcf");
    // Larger than an address book may be: the load refuses it.
    const std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nEMAIL:ann@example.org\r\n"
                             "END:VCARD\r\n";
    std::string text;
    while (text.size() <= 17 * 1024 * 1024)
        text += card;
    writeTextFile(path, text);
    AddressBook book(path);
    ASSERT_TRUE(book.load().error);
    // The book now holds only Bob, because the load failed. Saving it would replace the whole file
    // with that one contact, so save has to remember the failed load and refuse.
    book.add({"Bob", "bob@example.org", {}});
    const auto refused = book.save();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("could not be read"), std::string::npos) << *refused;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two texts of 17 MiB each.
    EXPECT_TRUE(readWholeFile(path) == text);
}

struct RecipientCase
{
    const char* typed;
    const char* address; // empty: unknown
};

class RecipientTest : public testing::TestWithParam<RecipientCase>
{
};

TEST_P(RecipientTest, AcceptsAnAddressOrAContactName)
{
    const std::vector<Contact> contacts{{"Bob Stone", "bob@example.org", {}}, {"Nobody", "", {}}};
    const auto resolved = resolveRecipient(contacts, GetParam().typed);
    const std::string expected = GetParam().address;
    if (expected.empty()) {
        EXPECT_FALSE(resolved.recipient);
        EXPECT_NE(resolved.error.find("is unknown"), std::string::npos);
    } else {
        ASSERT_TRUE(resolved.recipient) << resolved.error;
        EXPECT_EQ(resolved.recipient->address, expected);
    }
}

// A full address is accepted without being in the book, and a name matches despite outer spaces
// and different case. "Nobody" is a contact but has no address, so it counts as unknown. A line
// break in the input is refused, since it would carry a second SMTP command.
INSTANTIATE_TEST_SUITE_P(Typed, RecipientTest,
                         testing::Values(RecipientCase{"carol@example.com", "carol@example.com"},
                                         RecipientCase{" bob stone ", "bob@example.org"},
                                         RecipientCase{"Dee <dee@example.net>", "dee@example.net"},
                                         RecipientCase{"Nobody", ""}, RecipientCase{"carol", ""},
                                         RecipientCase{"a@b", ""}, RecipientCase{"a@@b.org", ""},
                                         RecipientCase{"x@y.org\r\nRCPT TO:<z@w.org>", ""},
                                         RecipientCase{"", ""}));

} // namespace
