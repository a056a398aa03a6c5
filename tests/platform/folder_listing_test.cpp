/*
 * Checks that listing a folder gives its entries sorted with ASCII letters matched regardless of
 * case and every other byte compared unsigned, each entry tagged with a kind found without
 * following links. Listing goes through ListFolder by path, or through ListOpenFolder on a
 * descriptor from OpenFolder. FinalLink decides whether a link at the end of the path is entered.
 * Each call returns an error_code that is false on success, which the tests check before they read
 * the entries.
 */
#include "platform/FolderListing.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace talvik {
namespace {

// Keeps only the names, in listing order, so that a whole listing compares against one expected
// vector.
std::vector<std::string> NamesOf(const std::vector<FolderEntry>& entries)
{
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries)
        names.push_back(entry.Name);
    return names;
}

TEST(FolderListing, SortsLettersWithoutRegardToCaseThenByBytes)
{
    test::TempFolder temp;
    // The files are made in an order unlike the expected one, so only sorting can produce the
    // expected order.
    for (const char* name : { "b", "_x", "a", "B", "z0", "A", "Z1", "10", "9" })
        temp.MakeFile(name);
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(ListFolder(temp.Path(), FinalLink::Refuse, entries));
    // Digits are compared as bytes, so "10" comes before "9" because '1' < '9'. "A" and "a" tie on
    // the letter, and then the capital comes first. "z0" comes before "Z1" because '0' < '1'
    // decides before case does. "_x" falls after every letter.
    EXPECT_EQ(NamesOf(entries),
        (std::vector<std::string> { "10", "9", "A", "a", "B", "b", "z0", "Z1", "_x" }));
}

// Only ASCII letters are folded; every other byte, those of UTF-8 sequences and of names that are
// not UTF-8 alike, is compared as the unsigned byte it is, so all of them sort after ASCII.
TEST(FolderListing, SortsBytesFrom0x80AfterAsciiWithoutFoldingThem)
{
    test::TempFolder temp;
    const std::vector<std::string> sorted { "a", "B", "z", "_", "\x7f", "\x80", "\xb1\xa8",
        "\xc3\x89" /* É */, "\xc3\xa9" /* é */, "\xe6\x96\x87" /* 文 */, "\xff" };
    // The files are made in reverse, so creation order cannot pass for sorted order.
    for (auto name = sorted.rbegin(); name != sorted.rend(); ++name)
        temp.MakeFile(*name);
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(ListFolder(temp.Path(), FinalLink::Refuse, entries));
    // \x7f coming after '_' and before \x80 shows the bytes are compared unsigned; signed chars
    // would put \x80 and above before every ASCII name.
    EXPECT_EQ(NamesOf(entries), sorted);
    // Each neighbouring pair is checked both ways, so NameOrderLess is strict on this sequence and
    // never ranks two of these names as equal. The index is streamed so that a failure names the
    // pair.
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_TRUE(NameOrderLess(sorted[i], sorted[i + 1])) << i;
        EXPECT_FALSE(NameOrderLess(sorted[i + 1], sorted[i])) << i;
    }
    // A longer name after its own beginning; case alone decides last, capitals first.
    EXPECT_TRUE(NameOrderLess("\xc3", "\xc3\x89"));
    // The joined literals differ only in the case of the last letter, so the one with the capital
    // must come first, and never the reverse.
    EXPECT_TRUE(NameOrderLess("\xc3\xa9"
                              "A",
        "\xc3\xa9"
        "a"));
    EXPECT_FALSE(NameOrderLess("\xc3\xa9"
                               "a",
        "\xc3\xa9"
        "A"));
}

TEST(FolderListing, ListsAnOpenFolderFromTheStartAndLeavesItOpen)
{
    test::TempFolder temp;
    temp.MakeFile("b");
    temp.MakeFile("a");
    // The same descriptor is listed twice, so each listing must start again from the first entry.
    FileDescriptor folder;
    ASSERT_FALSE(OpenFolder(temp.Path(), FinalLink::Refuse, folder));
    std::vector<FolderEntry> entries;
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(ListOpenFolder(folder.Get(), entries));
        EXPECT_EQ(NamesOf(entries), (std::vector<std::string> { "a", "b" }));
    }
    // faccessat relative to the descriptor succeeds only if the listings left it open and usable.
    EXPECT_EQ(faccessat(folder.Get(), "a", F_OK, 0), 0);
}

TEST(FolderListing, TellsKindsApartWithoutFollowingLinks)
{
    test::TempFolder temp;
    temp.MakeFile("file.txt", "x");
    temp.MakeFolder("folder");
    temp.MakeLink("link-to-folder", temp / "folder");
    temp.MakeLink("dangling", temp / "nothing");
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    // Eight bytes with the length given; the name must come back byte for byte as a plain file.
    const std::string raw("\xb1\xa8\xb8\xe6.txt", 8); // not UTF-8
    temp.MakeFile(raw);

    std::vector<FolderEntry> entries;
    ASSERT_FALSE(ListFolder(temp.Path(), FinalLink::Refuse, entries));
    std::vector<std::pair<std::string, EntryKind>> seen;
    for (const FolderEntry& entry : entries)
        seen.emplace_back(entry.Name, entry.Kind);
    // Links report as Link whatever they point at, a dangling one included, and a FIFO reports as
    // Special. The raw name sorts last because its first byte is above 0x7f.
    const std::vector<std::pair<std::string, EntryKind>> expected {
        { "dangling", EntryKind::Link },
        { "file.txt", EntryKind::File },
        { "folder", EntryKind::Folder },
        { "link-to-folder", EntryKind::Link },
        { "pipe", EntryKind::Special },
        { raw, EntryKind::File },
    };
    EXPECT_EQ(seen, expected);
}

TEST(FolderListing, EntersAFolderThroughALinkOnlyWhenAsked)
{
    test::TempFolder temp;
    temp.MakeFile("folder/inside");
    const std::string link = temp.MakeLink("link", temp / "folder");
    std::vector<FolderEntry> entries;
    // With Refuse, a link as the last step fails with ELOOP and leaves the vector empty; with
    // Follow, the folder the link names is listed.
    EXPECT_EQ(ListFolder(link, FinalLink::Refuse, entries).value(), ELOOP);
    EXPECT_TRUE(entries.empty());
    ASSERT_FALSE(ListFolder(link, FinalLink::Follow, entries));
    EXPECT_EQ(NamesOf(entries), std::vector<std::string> { "inside" });
}

TEST(FolderListing, ReportsWhatCannotBeListed)
{
    test::TempFolder temp;
    const std::string file = temp.MakeFile("file");
    std::vector<FolderEntry> entries;
    // Follow is used so that the errors come from what the path names: ENOENT when nothing is
    // there, ENOTDIR for a plain file. Neither call adds entries.
    EXPECT_EQ(ListFolder(temp / "missing", FinalLink::Follow, entries).value(), ENOENT);
    EXPECT_EQ(ListFolder(file, FinalLink::Follow, entries).value(), ENOTDIR);
    EXPECT_TRUE(entries.empty());
}

TEST(FolderListing, HiddenNamesBeginWithADot)
{
    // Only a leading dot counts. "." itself is hidden, a dot inside a name is not, and the empty
    // name has no first byte, so it is not hidden.
    EXPECT_TRUE(IsHiddenName(".profile"));
    EXPECT_TRUE(IsHiddenName("."));
    EXPECT_FALSE(IsHiddenName("a.b"));
    EXPECT_FALSE(IsHiddenName(""));
}

} // namespace
} // namespace talvik
