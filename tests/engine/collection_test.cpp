/*
 * Tests that fill a FileList from a picked folder or from dropped paths and check the rows it
 * gets. Each collection replaces the list and gives it a new generation. Calls that carry an older
 * generation, such as AddEntryRow or Roots, get nothing back. Rows come in pre-order, with a
 * folder row before its contents. Hidden entries and special files are skipped, and links are
 * listed but never entered. The list also records the roots its rows came from and notifies a
 * listener in blocks. RowsOf turns every row into one comparable string, so each test can compare
 * the whole list at once.
 */
#include "engine/store/Collection.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace talvik {
namespace {

// A row as one text: "F" for a folder row or "-", then directory (relative to the temporary
// folder, "~" standing for it), old name and extension.
std::vector<std::string> RowsOf(const FileList& list, const test::TempFolder& temp)
{
    // Rows are numbered from 1. Every row read must exist, carry its own number and still have the
    // status a freshly collected row gets.
    std::vector<std::string> rows;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const auto entry = list.Read(row);
        EXPECT_TRUE(entry);
        EXPECT_EQ(entry->Number, row);
        EXPECT_EQ(entry->Status, "未翻译");
        std::string directory = entry->Directory;
        // Only a prefix is replaced, so the expected strings do not depend on the random temporary
        // path. For example, "/tmp/x/top" under "/tmp/x" becomes "~/top".
        if (directory.starts_with(temp.Path()))
            directory = "~" + directory.substr(temp.Path().size());
        rows.push_back(std::string(entry->IsFolder ? "F" : "-") + "|" + directory + "|"
            + entry->OldName + "|" + entry->Extension);
    }
    return rows;
}

void MakeTree(const test::TempFolder& temp)
{
    temp.MakeFile("top/b.txt", "b");
    temp.MakeFile("top/A.md");
    temp.MakeFile("top/.hidden.txt");
    temp.MakeFile("top/.hiddendir/x.txt");
    // Only the last dot splits the extension, so this file is expected as old name "c.tar" with
    // extension "gz".
    temp.MakeFile("top/sub1/c.tar.gz");
    temp.MakeFile("top/sub1/deeper/d");
    temp.MakeFile("top/Sub2/e.txt");
    // Both links appear in every expected list as file rows without an extension; "loop" is never
    // walked into.
    temp.MakeLink("top/link-file", "b.txt");
    temp.MakeLink("top/loop", "."); // a link cycle: must not be entered
    // The named pipe appears in no expected list, and neither do the two hidden entries above.
    mkfifo((temp / "top/pipe").c_str(), 0600);
}

struct WalkCase {
    bool IncludeSubfolders;
    bool IncludeFolderRows;
    std::vector<std::string> Expected;
};

class FolderWalk : public testing::TestWithParam<WalkCase> { };

TEST_P(FolderWalk, ListsPreOrderSkippingHiddenAndSpecialEntries)
{
    test::TempFolder temp;
    MakeTree(temp);
    FileList list;
    ChooseSourceFolder(
        list, temp / "top", GetParam().IncludeSubfolders, GetParam().IncludeFolderRows);
    EXPECT_EQ(RowsOf(list, temp), GetParam().Expected);
}

// The expected order puts sub1 before Sub2, although 'S' sorts before 's' in raw bytes, so names
// are not ordered by raw bytes. Without subfolders, sub1 and Sub2 get no row at all, not even a
// folder row.
INSTANTIATE_TEST_SUITE_P(BothOptions, FolderWalk,
    testing::Values(WalkCase { true, true,
                        { "F|~/top|top|", "-|~/top|A|md", "-|~/top|b|txt", "-|~/top|link-file|",
                            "-|~/top|loop|", "F|~/top/sub1|sub1|", "-|~/top/sub1|c.tar|gz",
                            "F|~/top/sub1/deeper|deeper|", "-|~/top/sub1/deeper|d|",
                            "F|~/top/Sub2|Sub2|", "-|~/top/Sub2|e|txt" } },
        WalkCase { true, false,
            { "-|~/top|A|md", "-|~/top|b|txt", "-|~/top|link-file|", "-|~/top|loop|",
                "-|~/top/sub1|c.tar|gz", "-|~/top/sub1/deeper|d|", "-|~/top/Sub2|e|txt" } },
        WalkCase { false, true,
            { "F|~/top|top|", "-|~/top|A|md", "-|~/top|b|txt", "-|~/top|link-file|",
                "-|~/top|loop|" } },
        WalkCase { false, false,
            { "-|~/top|A|md", "-|~/top|b|txt", "-|~/top|link-file|", "-|~/top|loop|" } }));

TEST(Collection, EntersAPickedFolderReachedThroughALink)
{
    test::TempFolder temp;
    temp.MakeFile("real/file.txt");
    temp.MakeFile("real/sub/inner.txt");
    temp.MakeLink("real/sub-link", "sub");
    const std::string link = temp.MakeLink("picked", temp / "real");
    FileList list;
    // The trailing slash is dropped, so the folder row is named "picked". Rows keep the link's
    // path rather than the real folder's, while "sub-link" inside stays a file row and is not
    // entered.
    ChooseSourceFolder(list, link + "/", true, true);
    EXPECT_EQ(RowsOf(list, temp),
        (std::vector<std::string> { "F|~/picked|picked|", "-|~/picked|file|txt",
            "-|~/picked|sub-link|", "F|~/picked/sub|sub|", "-|~/picked/sub|inner|txt" }));
}

TEST(Collection, KeepsNamesThatAreNotUtf8AndNamesWithNewlines)
{
    test::TempFolder temp;
    // A name given as raw bytes that are not valid UTF-8; it must come back byte for byte.
    const std::string raw("\xb1\xa8\xb8\xe6", 4);
    temp.MakeFile("top/" + raw + ".zip");
    temp.MakeFile("top/two\nlines.txt");
    temp.MakeFile("top/" + raw + "/inside");
    FileList list;
    ChooseSourceFolder(list, temp / "top", true, false);
    EXPECT_EQ(RowsOf(list, temp),
        (std::vector<std::string> {
            "-|~/top|two\nlines|txt", "-|~/top|" + raw + "|zip", "-|~/top/" + raw + "|inside|" }));
}

TEST(Collection, AFolderThatCannotBeListedKeepsOnlyItsOwnRow)
{
    test::TempFolder temp;
    FileList list;
    // Listing fails here, yet with folder rows the folder still gets its own row; without folder
    // rows the list ends empty.
    ChooseSourceFolder(list, temp / "missing", true, true);
    EXPECT_EQ(RowsOf(list, temp), std::vector<std::string> { "F|~/missing|missing|" });
    ChooseSourceFolder(list, temp / "missing", true, false);
    EXPECT_EQ(list.Count(), 0u);
}

TEST(Collection, ACancelledPickerLeavesTheList)
{
    test::TempFolder temp;
    temp.MakeFile("top/a.txt");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    const ListGeneration generation = list.Generation();
    // An empty path counts as a cancelled picker, so neither the generation nor the rows change.
    ChooseSourceFolder(list, "", false, false);
    EXPECT_EQ(list.Generation(), generation);
    EXPECT_EQ(list.Count(), 1u);
}

TEST(Collection, ARootFolderRowHasAnEmptyName)
{
    FileList list;
    // The generation Clear returns is the one CollectFolder must write with. The root's contents
    // vary by machine, so only the first row is checked.
    CollectFolder(list, list.Clear(), "/", false, true);
    ASSERT_GE(list.Count(), 1u);
    EXPECT_EQ(list.Read(1)->Directory, "/");
    EXPECT_EQ(list.Read(1)->OldName, "");
    EXPECT_TRUE(list.Read(1)->IsFolder);
}

TEST(Collection, DropsAreWalkedInOrderAndReplaceTheList)
{
    test::TempFolder temp;
    temp.MakeFile("one/a.txt");
    temp.MakeFile("one/inner/b.txt");
    const std::string file = temp.MakeFile("loose.tar.gz");
    FileList list;
    ChooseSourceFolder(list, temp / "one", false, false);
    const ListGeneration before = list.Generation();

    // Drops are walked in the order given and nothing is removed twice, so "inner" is listed once
    // inside "one" and once on its own.
    ImportDroppedPaths(list, { temp / "one", file, temp / "one/inner" }, true, true);
    EXPECT_NE(list.Generation(), before);
    // A dropped file is one folder row named with its whole name; a subfolder dropped with its
    // parent is listed twice.
    EXPECT_EQ(RowsOf(list, temp),
        (std::vector<std::string> { "F|~/one|one|", "-|~/one|a|txt", "F|~/one/inner|inner|",
            "-|~/one/inner|b|txt", "F|~/loose.tar.gz|loose.tar.gz|", "F|~/one/inner|inner|",
            "-|~/one/inner|b|txt" }));
}

// The list knows where its rows came from: the picked folder, or each dropped path in turn, with
// the first row each gave. A new list starts without the old roots.
TEST(Collection, RecordsTheRootsOfTheList)
{
    test::TempFolder temp;
    temp.MakeFile("one/a.txt");
    temp.MakeFile("one/inner/b.txt");
    temp.MakeFolder("empty");
    const std::string file = temp.MakeFile("loose.txt");
    FileList list;
    // The extra slashes are trimmed, so the recorded root equals the plain path.
    ChooseSourceFolder(list, temp / "one" + "//", true, false);
    const ListGeneration picked = list.Generation();
    auto roots = list.Roots(picked);
    ASSERT_TRUE(roots);
    ASSERT_EQ(roots->size(), 1u);
    EXPECT_EQ((*roots)[0].Path, temp / "one");
    EXPECT_EQ((*roots)[0].FirstRow, 1u);

    ImportDroppedPaths(
        list, { temp / "one/inner", temp / "empty", file, temp / "one" }, true, true);
    // A replaced list gives no roots for an older generation, not merely an empty set.
    EXPECT_FALSE(list.Roots(picked));
    roots = list.Roots(list.Generation());
    ASSERT_TRUE(roots);
    std::vector<std::pair<std::string, std::size_t>> seen;
    for (const ListRoot& root : *roots)
        seen.emplace_back(root.Path, root.FirstRow);
    // inner, b.txt | empty | loose.txt | one, a.txt, inner, b.txt
    const std::vector<std::pair<std::string, std::size_t>> expected { { temp / "one/inner", 1 },
        { temp / "empty", 3 }, { file, 4 }, { temp / "one", 5 } };
    EXPECT_EQ(seen, expected);
    // The four roots give 2 + 1 + 1 + 4 = 8 rows, which matches the FirstRow values 1, 3, 4 and 5.
    EXPECT_EQ(list.Count(), 8u);

    // Without folder rows the empty folder gives no row, yet it is still recorded as a root with
    // FirstRow 1 while Count is 0.
    ImportDroppedPaths(list, { temp / "empty" }, true, false);
    roots = list.Roots(list.Generation());
    ASSERT_TRUE(roots);
    ASSERT_EQ(roots->size(), 1u);
    EXPECT_EQ((*roots)[0].FirstRow, 1u);
    EXPECT_EQ(list.Count(), 0u);

    list.Clear();
    // After Clear, and after Replace below, roots exist for the current generation but are empty.
    EXPECT_TRUE(list.Roots(list.Generation())->empty());
    ChooseSourceFolder(list, temp / "one", false, false);
    list.Replace(std::vector<FileEntry>(1));
    EXPECT_TRUE(list.Roots(list.Generation())->empty());
}

TEST(Collection, ClearEmptiesTheList)
{
    test::TempFolder temp;
    temp.MakeFile("one/a.txt");
    FileList list;
    ChooseSourceFolder(list, temp / "one", false, false);
    ClearList(list);
    EXPECT_EQ(list.Count(), 0u);
}

TEST(Collection, AddEntryRowGivesTheNewCount)
{
    FileList list;
    const ListGeneration generation = list.Clear();
    // The return value is the count after the add: 1, then 2.
    EXPECT_EQ(AddEntryRow(list, generation, "/d", "a", "txt", false), 1u);
    EXPECT_EQ(AddEntryRow(list, generation, "/d", "b", "", true), 2u);
    EXPECT_TRUE(list.Read(2)->IsFolder);
    // A generation the list does not hold is refused: 0 is returned and nothing is added.
    EXPECT_EQ(AddEntryRow(list, generation.Next(), "/d", "c", "", false), 0u);
    EXPECT_EQ(list.Count(), 2u);
}

// A large folder reaches the front in a few blocks, each notice carrying the row count.
TEST(Collection, NotifiesOncePerBlockWithTheRowCount)
{
    test::TempFolder temp;
    for (int i = 0; i < 10000; ++i)
        temp.MakeFile("big/f" + std::to_string(i));
    FileList list;
    std::vector<ListChange> notices;
    list.SetListener([&](const ListChange& change) { notices.push_back(change); });
    ChooseSourceFolder(list, temp / "big", false, false);
    ASSERT_EQ(list.Count(), 10000u);
    // At most 10 notices for 10000 rows, one of them the Reset, means rows arrive in blocks
    // averaging over a thousand.
    ASSERT_GE(notices.size(), 2u);
    EXPECT_LE(notices.size(), 10u);
    EXPECT_EQ(notices.front().Kind, ListChangeKind::Reset);
    EXPECT_EQ(notices.back().Kind, ListChangeKind::RowsAdded);
    // The last notice reports the full count and the last row, so the front can size its view from
    // it alone.
    EXPECT_EQ(notices.back().Count, 10000u);
    EXPECT_EQ(notices.back().LastRow, 10000u);
}

// Nested a thousand levels deep: the walk keeps its own stack, not the call stack.
TEST(Collection, WalksADeepTree)
{
    test::TempFolder temp;
    std::string relative = "deep";
    for (int level = 0; level < 1000; ++level)
        relative += "/d";
    temp.MakeFile(relative + "/leaf.txt");
    FileList list;
    ChooseSourceFolder(list, temp / "deep", true, true);
    // The total is 1001 folder rows ("deep" plus 1000 levels of "d") and the leaf, which comes
    // last in pre-order.
    ASSERT_EQ(list.Count(), 1002u);
    EXPECT_EQ(list.Read(1002)->OldName, "leaf");
    EXPECT_EQ(list.Read(1002)->Directory, temp / relative);
}

} // namespace
} // namespace talvik
