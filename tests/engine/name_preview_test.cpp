#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/applying/Renaming.h"
#include "engine/store/Collection.h"
#include "support/StateHomeInTemp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace talvik {
namespace {

// The applies below journal their renames into a temporary folder.
test::StateHomeInTemp* const Journals = static_cast<test::StateHomeInTemp*>(
    testing::AddGlobalTestEnvironment(new test::StateHomeInTemp));

// The row of the entry with this name (old name, "." and extension; a folder row by its name).
std::size_t RowOf(const FileList& list, const std::string& name)
{
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        const std::string full
            = entry.Extension.empty() ? entry.OldName : entry.OldName + "." + entry.Extension;
        if (full == name)
            return row;
    }
    ADD_FAILURE() << "no row for " << name;
    return 0;
}

// Gives rows their translations, by entry name.
void Translate(FileList& list, const std::map<std::string, std::string>& translations)
{
    for (const auto& [name, translation] : translations)
        ASSERT_TRUE(list.WriteTranslation(
            list.Generation(), RowOf(list, name), "已翻译", TextColour::Black, translation));
}

std::vector<RowPreview> PreviewInPlace(const FileList& list, const std::string& nameTemplate)
{
    const FolderFacts facts = FolderFacts::ForRenameInPlace(list, list.Generation());
    const std::optional<NamePreview> preview
        = PreviewNames(list, list.Generation(), nameTemplate, facts);
    EXPECT_TRUE(preview);
    if (!preview)
        return {};
    EXPECT_EQ(preview->RowsInUnknownFolders, 0u);
    return preview->Rows;
}

// What a row's cell says, in one text: "name", "grey:name", "(why)", "red:name|problem|errno".
std::string Cell(const RowPreview& preview)
{
    switch (preview.Kind) {
    case PreviewKind::NewName:
        return preview.Text;
    case PreviewKind::Unchanged:
        return "grey:" + preview.Text;
    case PreviewKind::NotRenamed:
        return preview.Text + "|" + std::to_string(preview.Error);
    case PreviewKind::Problem:
        return "red:" + preview.Text + "|" + ProblemText(preview) + "|"
            + std::to_string(preview.Error);
    }
    return "?";
}

std::map<std::string, std::string> CellsByName(
    const FileList& list, const std::vector<RowPreview>& previews)
{
    std::map<std::string, std::string> cells;
    for (std::size_t row = 1; row <= list.Count() && row <= previews.size(); ++row) {
        const FileEntry entry = *list.Read(row);
        const std::string full
            = entry.Extension.empty() ? entry.OldName : entry.OldName + "." + entry.Extension;
        cells[full] = Cell(previews[row - 1]);
    }
    return cells;
}

// What the apply wrote for each row matches what the preview said of it: a new or unchanged
// name succeeds, a problem or a row not renamed fails with the errno the preview gives.
void ExpectApplyAgrees(const FileList& list, const std::vector<RowPreview>& previews)
{
    ASSERT_EQ(previews.size(), list.Count());
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const RowPreview& preview = previews[row - 1];
        const std::string expected
            = preview.Kind == PreviewKind::NewName || preview.Kind == PreviewKind::Unchanged
            ? std::string("成功")
            : "失败:" + std::to_string(preview.Error);
        EXPECT_EQ(list.Read(row)->Status, expected) << "row " << row << ": " << Cell(preview);
    }
}

// The cell from the row alone, for each kind of row.
struct RowCase {
    std::string Template;
    std::string OldName;
    std::string Extension;
    std::string Translation;
    std::string Cell;
};

class RowCells : public testing::TestWithParam<RowCase> { };

TEST_P(RowCells, ShowWhatTheApplyWillDo)
{
    const RowCase& row = GetParam();
    FileEntry entry;
    entry.Number = 1;
    entry.Directory = "/home/u";
    entry.OldName = row.OldName;
    entry.Extension = row.Extension;
    entry.TranslatedName = row.Translation;
    EXPECT_EQ(Cell(PreviewRow(entry, row.Template)), row.Cell);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowCells,
    testing::Values(RowCase { "{翻}_{原}", "IMG 001", "jpg", "猫", "猫_IMG 001.jpg" },
        RowCase { "{翻}_{原}", "IMG 001", "jpg", "", "(无译文)|0" },
        RowCase { "{翻}", "report", "", "report", "grey:report" },
        RowCase { "{原}", "report", "txt", "", "grey:report.txt" },
        RowCase { "{翻}", "a", "txt", "x/y", "red:x/y.txt|名称无效|22" },
        RowCase { "{翻}", "a", "", "..", "red:..|名称无效|22" },
        RowCase { "{翻}", "a", "", ".", "red:.|名称无效|22" },
        // Neither template nor translation: left as it is, unmarked, as the apply does.
        RowCase { "", "a", "txt", "", "(无译文)|0" },
        RowCase { "{翻}", "a", "txt", std::string("x\0y", 3),
            "red:" + std::string("x\0y", 3) + ".txt|名称无效|22" },
        // A new name that would hide the entry, whatever the template; a hidden one may stay so.
        RowCase {
            "{翻}", "a", "txt", ".hidden", "red:.hidden.txt|新名称以.开头,将成为隐藏文件|22" },
        RowCase { "{翻}_{原}", "a", "", ".x", "red:.x_a|新名称以.开头,将成为隐藏文件|22" },
        RowCase { "{原}", "a", "txt", "", "grey:a.txt" },
        RowCase { "{翻}", ".config", "", ".conf", ".conf" }));

TEST(NamePreview, TwoRowsOntoOneNameNameEachOther)
{
    test::TempFolder temp;
    for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt" })
        temp.MakeFile(std::string("top/") + name, name);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    Translate(list,
        { { "a.txt", "x" }, { "b.txt", "x" }, { "c.txt", "y" }, { "d.txt", "z" },
            { "e.txt", "z" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "a.txt", "red:x.txt|与第 2 行重名|17" },
            { "b.txt", "red:x.txt|与第 1 行重名|17" }, { "c.txt", "y.txt" },
            { "d.txt", "red:z.txt|与第 5 行重名|17" },
            { "e.txt", "red:z.txt|与第 4 行重名|17" } }));
}

TEST(NamePreview, ThreeRowsOntoOneNameAllNameAnother)
{
    test::TempFolder temp;
    for (const char* name : { "a.txt", "b.txt", "c.txt" })
        temp.MakeFile(std::string("top/") + name, name);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    Translate(list, { { "a.txt", "同" }, { "b.txt", "同" }, { "c.txt", "同" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "a.txt", "red:同.txt|与第 2 行重名|17" },
            { "b.txt", "red:同.txt|与第 1 行重名|17" },
            { "c.txt", "red:同.txt|与第 1 行重名|17" } }));
}

// Entries the list does not show still hold their names: a subfolder of a list without
// subfolders. A new name that would hide its entry is refused before it could meet a hidden
// file of that name. The apply agrees row by row, failing that row with 22.
TEST(NamePreview, NamesTakenByEntriesOutsideTheList)
{
    test::TempFolder temp;
    temp.MakeFile("top/a.txt", "a");
    temp.MakeFile("top/b.txt", "b");
    temp.MakeFile("top/c.txt", "c");
    temp.MakeFolder("top/x.txt");
    temp.MakeFile("top/.y.txt", "hidden");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    ASSERT_EQ(list.Count(), 3u);
    Translate(list, { { "a.txt", "x" }, { "b.txt", ".y" }, { "c.txt", "z" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "a.txt", "red:x.txt|已存在同名条目|17" },
            { "b.txt", "red:.y.txt|新名称以.开头,将成为隐藏文件|22" }, { "c.txt", "z.txt" } }));

    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}").Status, ApplyStatus::Applied);
    ExpectApplyAgrees(list, previews);
    EXPECT_EQ(temp.ReadFile("top/.y.txt"), "hidden");
    EXPECT_EQ(temp.ReadFile("top/z.txt"), "c");
}

// A name an entry holds is free when that entry's row renames it away, and only then: a row
// that is not renamed keeps its name, and every row waiting for it along a chain stays too.
TEST(NamePreview, SwapsAndChainsAreFreeUnlessTheirLastLinkStays)
{
    test::TempFolder temp;
    for (const char* name : { "a", "b", "1", "2", "3", "p", "q", "r", "s" })
        temp.MakeFile(std::string("top/") + name, name);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    // a and b swap; 1, 2, 3 chain onto a new name; p, q, r chain onto s, which is not renamed.
    Translate(list,
        { { "a", "b" }, { "b", "a" }, { "1", "2" }, { "2", "3" }, { "3", "4" }, { "p", "q" },
            { "q", "r" }, { "r", "s" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "a", "b" }, { "b", "a" }, { "1", "2" },
            { "2", "3" }, { "3", "4" }, { "p", "red:q|已存在同名条目|17" },
            { "q", "red:r|已存在同名条目|17" }, { "r", "red:s|已存在同名条目|17" },
            { "s", "(无译文)|0" } }));
}

// A problem anywhere in a cycle breaks it: the row whose name is given twice stays, so the row
// that would move onto that name cannot either.
TEST(NamePreview, ACycleWithAClashStaysWhole)
{
    test::TempFolder temp;
    for (const char* name : { "a", "b", "c" })
        temp.MakeFile(std::string("top/") + name, name);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    Translate(list, { { "a", "b" }, { "b", "a" }, { "c", "b" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "a", "red:b|与第 3 行重名|17" },
            { "b", "red:a|已存在同名条目|17" }, { "c", "red:b|与第 1 行重名|17" } }));
}

// A row whose name does not change is grey; a row moving onto its name clashes with it, while
// the unchanged row itself stays as it is.
TEST(NamePreview, UnchangedRowsAreGreyAndKeepTheirNames)
{
    test::TempFolder temp;
    temp.MakeFile("top/same.txt", "s");
    temp.MakeFile("top/other.txt", "o");
    temp.MakeFile("top/third.txt", "t");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    Translate(list, { { "same.txt", "same" }, { "other.txt", "same" }, { "third.txt", "3" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "same.txt", "grey:same.txt" },
            { "other.txt", "red:same.txt|与第 2 行重名|17" }, { "third.txt", "3.txt" } }));

    const std::vector<RowPreview> kept = PreviewInPlace(list, "{原}");
    for (const RowPreview& preview : kept)
        EXPECT_EQ(preview.Kind, PreviewKind::Unchanged) << preview.Text;
    EXPECT_EQ(CellsByName(list, kept)["other.txt"], "grey:other.txt");
}

// 255 bytes is the longest name ext4 (and tmpfs) allow; the apply gets ENAMETOOLONG beyond it.
TEST(NamePreview, ANameLongerThanTheFolderAllowsIsMarked)
{
    test::TempFolder temp;
    temp.MakeFile("top/fits.txt", "f");
    temp.MakeFile("top/long.txt", "l");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    const std::string fits(251, 'f'); // with ".txt" 255 bytes
    std::string chinese; // "长" is three bytes: 252, with ".txt" 256
    for (int i = 0; i < 84; ++i)
        chinese += "长";
    Translate(list, { { "fits.txt", fits }, { "long.txt", chinese } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "fits.txt", fits + ".txt" },
            { "long.txt", "red:" + chinese + ".txt|名称过长|36" } }));
    EXPECT_EQ(previews[RowOf(list, "long.txt") - 1].Text.size(), 256u);

    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}").Status, ApplyStatus::Applied);
    ExpectApplyAgrees(list, previews);
    EXPECT_EQ(temp.ReadFile("top/" + fits + ".txt"), "f");
}

// A folder's contents are renamed before the folder, so they are checked in its old path: a
// name free there is free, whatever the folder that will later have its name holds.
TEST(NamePreview, ContentsOfARenamedFolderAreCheckedWhereTheyAre)
{
    test::TempFolder temp;
    temp.MakeFile("top/old/a.txt", "a");
    temp.MakeFile("top/old/b.txt", "b");
    temp.MakeFile("top/next/c.txt", "c");
    temp.MakeFile("top/next/z.txt", "z");
    FileList list;
    ChooseSourceFolder(list, temp / "top", true, true);
    // old becomes next while next becomes newer; a.txt becomes b.txt while b.txt becomes z.txt,
    // a name only the other folder has.
    Translate(list,
        { { "top", "top" }, { "old", "next" }, { "next", "newer" }, { "a.txt", "b" },
            { "b.txt", "z" }, { "c.txt", "c" }, { "z.txt", "y" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> { { "top", "grey:top" }, { "old", "next" },
            { "next", "newer" }, { "a.txt", "b.txt" }, { "b.txt", "z.txt" },
            { "c.txt", "grey:c.txt" }, { "z.txt", "y.txt" } }));
}

// A folder row is renamed in its parent, where a name beside the listed folder is taken.
TEST(NamePreview, AFolderRowIsCheckedInItsParent)
{
    test::TempFolder temp;
    temp.MakeFile("top/a.txt", "a");
    temp.MakeFile("beside", "b");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, true);
    Translate(list, { { "top", "beside" }, { "a.txt", "top" } });
    const std::vector<RowPreview> previews = PreviewInPlace(list, "{翻}");
    EXPECT_EQ(CellsByName(list, previews),
        (std::map<std::string, std::string> {
            { "top", "red:beside|已存在同名条目|17" }, { "a.txt", "top.txt" } }));
}

// Rows edited after the facts were gathered are still checked against the list, and counted.
TEST(NamePreview, RowsInFoldersNotGatheredAreCounted)
{
    test::TempFolder temp;
    temp.MakeFile("top/a.txt", "a");
    temp.MakeFile("top/b.txt", "b");
    temp.MakeFile("elsewhere/x.txt", "x");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    Translate(list, { { "a.txt", "x" }, { "b.txt", "y" } });
    const FolderFacts facts = FolderFacts::ForRenameInPlace(list, list.Generation());
    ASSERT_TRUE(list.SetCell(list.Generation(), 1, FileColumn::Directory, temp / "elsewhere"));
    ASSERT_TRUE(list.SetCell(list.Generation(), 2, FileColumn::Directory, "relative"));

    const std::optional<NamePreview> preview = PreviewNames(list, list.Generation(), "{翻}", facts);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->RowsInUnknownFolders, 1u);
    EXPECT_EQ(Cell(preview->Rows[0]), "x.txt"); // not known to be taken until gathered again
    EXPECT_EQ(Cell(preview->Rows[1]), "(目录无效)|2");

    const FolderFacts again = FolderFacts::ForRenameInPlace(list, list.Generation());
    const std::optional<NamePreview> checked = PreviewNames(list, list.Generation(), "{翻}", again);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->RowsInUnknownFolders, 0u);
    EXPECT_EQ(Cell(checked->Rows[0]), "red:x.txt|已存在同名条目|17");
}

TEST(NamePreview, AListThatMovedOnGivesNothing)
{
    test::TempFolder temp;
    temp.MakeFile("top/a.txt", "a");
    temp.MakeFile("other/b.txt", "b");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    const ListGeneration first = list.Generation();
    const FolderFacts facts = FolderFacts::ForRenameInPlace(list, first);
    ChooseSourceFolder(list, temp / "other", false, false);
    EXPECT_FALSE(PreviewNames(list, first, "{翻}", facts));
    EXPECT_TRUE(PreviewNames(list, list.Generation(), "{翻}", facts));
    EXPECT_EQ(FolderFacts::ForRenameInPlace(list, first).FolderCount(), 0u);
    const FolderFacts copy = FolderFacts::ForCopyInto(list, list.Generation(), temp / "out", false);
    ChooseSourceFolder(list, temp / "top", false, false);
    EXPECT_FALSE(PreviewNames(list, list.Generation(), "{翻}", copy));
}

// "另存为": the names are checked in the copies, which hold the source folders' entries (hidden
// ones too) and what the chosen folder held there already; a new name that would hide its entry
// is refused before that. The apply agrees row by row.
TEST(NamePreviewIntoCopy, ChecksAgainstTheCopiesAndWhatIsThereAlready)
{
    test::TempFolder temp;
    temp.MakeFile("src/a.txt", "a");
    temp.MakeFile("src/b.txt", "b");
    temp.MakeFile("src/c.txt", "c");
    temp.MakeFile("src/d.txt", "d");
    temp.MakeFile("src/.h.txt", "hidden");
    temp.MakeFile("out/src/d.txt", "there before");
    temp.MakeFile("out/src/taken.txt", "there before");
    temp.MakeFile("src-sibling", "beside the source");
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, true);
    Translate(list,
        { { "src", "src-sibling" }, { "a.txt", ".h" }, { "b.txt", "taken" }, { "c.txt", "free" },
            { "d.txt", "dee" } });
    const FolderFacts facts
        = FolderFacts::ForCopyInto(list, list.Generation(), temp / "out", false);
    const std::optional<NamePreview> preview = PreviewNames(list, list.Generation(), "{翻}", facts);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->RowsInUnknownFolders, 0u);
    EXPECT_EQ(CellsByName(list, preview->Rows),
        (std::map<std::string, std::string> { { "src", "src-sibling" },
            { "a.txt", "red:.h.txt|新名称以.开头,将成为隐藏文件|22" },
            { "b.txt", "red:taken.txt|已存在同名条目|17" }, { "c.txt", "free.txt" },
            { "d.txt", "red:dee.txt|已存在同名条目|17" } }));

    EXPECT_EQ(ApplyNamesToCopy(list, temp / "out", false, "{翻}").Status, ApplyStatus::Applied);
    ExpectApplyAgrees(list, preview->Rows);
    EXPECT_EQ(temp.ReadFile("out/src-sibling/free.txt"), "c");
    EXPECT_EQ(temp.ReadFile("out/src-sibling/d.txt"), "there before");
}

// A file in the chosen folder where a root's copy would go stops the whole copy of that root.
TEST(NamePreviewIntoCopy, AFileInPlaceOfTheRootsCopyStopsEveryRowOfIt)
{
    test::TempFolder temp;
    temp.MakeFile("src/a.txt", "a");
    temp.MakeFile("src/sub/b.txt", "b");
    temp.MakeFile("out/src", "a file");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, true);
    Translate(list, { { "src", "S" }, { "a.txt", "A" }, { "sub", "U" }, { "b.txt", "B" } });
    const FolderFacts facts = FolderFacts::ForCopyInto(list, list.Generation(), temp / "out", true);
    const std::optional<NamePreview> preview = PreviewNames(list, list.Generation(), "{翻}", facts);
    ASSERT_TRUE(preview);
    for (const RowPreview& row : preview->Rows)
        EXPECT_EQ(Cell(row), "red:" + row.Text + "|已存在同名条目|17");

    EXPECT_EQ(ApplyNamesToCopy(list, temp / "out", true, "{翻}").Status, ApplyStatus::Applied);
    ExpectApplyAgrees(list, preview->Rows);
    EXPECT_EQ(temp.ReadFile("out/src"), "a file");
}

// Into a folder that does not exist yet nothing is in the way, and without subfolders the
// source's subfolders take no names in the copy.
TEST(NamePreviewIntoCopy, ANewFolderHoldsOnlyTheCopies)
{
    test::TempFolder temp;
    temp.MakeFile("src/a.txt", "a");
    temp.MakeFile("src/b.txt", "b");
    temp.MakeFolder("src/sub.txt");
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, false);
    Translate(list, { { "a.txt", "sub" }, { "b.txt", "a" } });
    const FolderFacts facts
        = FolderFacts::ForCopyInto(list, list.Generation(), temp / "new/deeper", false);
    const std::optional<NamePreview> preview = PreviewNames(list, list.Generation(), "{翻}", facts);
    ASSERT_TRUE(preview);
    EXPECT_EQ(CellsByName(list, preview->Rows),
        (std::map<std::string, std::string> { { "a.txt", "sub.txt" }, { "b.txt", "a.txt" } }));
    // In place the subfolder holds its name.
    EXPECT_EQ(
        CellsByName(list, PreviewInPlace(list, "{翻}"))["a.txt"], "red:sub.txt|已存在同名条目|17");
    EXPECT_FALSE(temp.Exists("new"));
}

} // namespace
} // namespace talvik
