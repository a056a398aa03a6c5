#include "platform/FolderListing.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace talvik {
namespace {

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
    for (const char* name : { "b", "_x", "a", "B", "z0", "A", "Z1", "10", "9" })
        temp.MakeFile(name);
    std::vector<FolderEntry> entries;
    ASSERT_EQ(ListFolder(temp.Path(), FinalLink::Refuse, entries), 0);
    EXPECT_EQ(NamesOf(entries),
        (std::vector<std::string> { "10", "9", "A", "a", "B", "b", "z0", "Z1", "_x" }));
}

TEST(FolderListing, TellsKindsApartWithoutFollowingLinks)
{
    test::TempFolder temp;
    temp.MakeFile("file.txt", "x");
    temp.MakeFolder("folder");
    temp.MakeLink("link-to-folder", temp / "folder");
    temp.MakeLink("dangling", temp / "nothing");
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    const std::string raw("\xb1\xa8\xb8\xe6.txt", 8); // not UTF-8
    temp.MakeFile(raw);

    std::vector<FolderEntry> entries;
    ASSERT_EQ(ListFolder(temp.Path(), FinalLink::Refuse, entries), 0);
    std::vector<std::pair<std::string, EntryKind>> seen;
    for (const FolderEntry& entry : entries)
        seen.emplace_back(entry.Name, entry.Kind);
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
    // The kernel names the refusal ENOTDIR or ELOOP depending on which check comes first.
    const int refused = ListFolder(link, FinalLink::Refuse, entries);
    EXPECT_TRUE(refused == ENOTDIR || refused == ELOOP) << refused;
    EXPECT_TRUE(entries.empty());
    ASSERT_EQ(ListFolder(link, FinalLink::Follow, entries), 0);
    EXPECT_EQ(NamesOf(entries), std::vector<std::string> { "inside" });
}

TEST(FolderListing, ReportsWhatCannotBeListed)
{
    test::TempFolder temp;
    const std::string file = temp.MakeFile("file");
    std::vector<FolderEntry> entries;
    EXPECT_EQ(ListFolder(temp / "missing", FinalLink::Follow, entries), ENOENT);
    EXPECT_EQ(ListFolder(file, FinalLink::Follow, entries), ENOTDIR);
    EXPECT_TRUE(entries.empty());
}

TEST(FolderListing, HiddenNamesBeginWithADot)
{
    EXPECT_TRUE(IsHiddenName(".profile"));
    EXPECT_TRUE(IsHiddenName("."));
    EXPECT_FALSE(IsHiddenName("a.b"));
    EXPECT_FALSE(IsHiddenName(""));
}

} // namespace
} // namespace talvik
