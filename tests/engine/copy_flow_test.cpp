#include "engine/applying/Renaming.h"
#include "engine/store/Collection.h"
#include "platform/FolderListing.h"
#include "support/DescriptorLimit.h"
#include "support/FileSizeLimit.h"
#include "support/SmallFileSystem.h"
#include "support/StateHomeInTemp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

// The applies below journal their renames into a temporary folder.
test::StateHomeInTemp* const Journals = static_cast<test::StateHomeInTemp*>(
    testing::AddGlobalTestEnvironment(new test::StateHomeInTemp));

constexpr const char* DefaultTemplate = "{翻}_{原}";

// Every entry below a folder as "relative/path" (folders with a trailing "/", links with "@"),
// with each file's contents after "=".
std::vector<std::string> TreeOf(const std::string& root)
{
    std::vector<std::string> found;
    std::vector<std::string> pending { "" };
    std::vector<FolderEntry> entries;
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        const std::string folder = relative.empty() ? root : root + "/" + relative;
        (void)ListFolder(folder, relative.empty() ? FinalLink::Follow : FinalLink::Refuse, entries);
        for (const FolderEntry& entry : entries) {
            const std::string path = relative.empty() ? entry.Name : relative + "/" + entry.Name;
            if (entry.Kind == EntryKind::Folder) {
                found.push_back(path + "/");
                pending.push_back(path);
            } else if (entry.Kind == EntryKind::Link) {
                found.push_back(path + "@");
            } else {
                found.push_back(path);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

void TranslateAll(FileList& list)
{
    for (std::size_t row = 1; row <= list.Count(); ++row)
        ASSERT_TRUE(list.WriteTranslation(
            list.Generation(), row, "已翻译", TextColour::Black, "T" + std::to_string(row)));
}

std::vector<std::string> Statuses(const FileList& list)
{
    std::vector<std::string> statuses;
    for (std::size_t row = 1; row <= list.Count(); ++row)
        statuses.push_back(list.Read(row)->Status);
    return statuses;
}

void MakeSource(const test::TempFolder& temp)
{
    temp.MakeFile("src/a.txt", "a");
    temp.MakeFile("src/.hidden", "h");
    temp.MakeFile("src/sub/b.txt", "b");
    temp.MakeLink("src/loop", "."); // copied as a link, never walked
}

TEST(CopyFlow, CopiesTheSourceAndRenamesTheCopies)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFolder("out");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, true);
    TranslateAll(list); // src T1, a.txt T2, loop T3, sub T4, b.txt T5

    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out/", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string>(5, "成功")));
    EXPECT_EQ(TreeOf(temp / "out"),
        (std::vector<std::string> { "T1_src/", "T1_src/.hidden", "T1_src/T2_a.txt",
            "T1_src/T3_loop@", "T1_src/T4_sub/", "T1_src/T4_sub/T5_b.txt" }));
    EXPECT_EQ(temp.ReadFile("out/T1_src/T4_sub/T5_b.txt"), "b");
    EXPECT_EQ(TreeOf(temp / "src"),
        (std::vector<std::string> { ".hidden", "a.txt", "loop@", "sub/", "sub/b.txt" }));
}

// Closing the window during "另存为" stops it: nothing is renamed and no row is written, however
// much is left to copy.
TEST(CopyFlow, AStopDuringTheCopyRenamesNothing)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFolder("out");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, true);
    TranslateAll(list);
    const ManualResetEvent stop(true);
    ApplyOptions options;
    options.Stop = &stop;

    EXPECT_EQ(ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate, options).Status,
        ApplyStatus::Stopped);
    EXPECT_EQ(Statuses(list), (std::vector<std::string>(5, "已翻译")));
    // Only the empty copy of the root, made before the first file, is there.
    EXPECT_EQ(TreeOf(temp / "out"), (std::vector<std::string> { "src/" }));
    EXPECT_EQ(TreeOf(temp / "src"),
        (std::vector<std::string> { ".hidden", "a.txt", "loop@", "sub/", "sub/b.txt" }));
}

TEST(CopyFlow, MakesTheChosenFolderWhenItIsMissing)
{
    test::TempFolder temp;
    MakeSource(temp);
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, false);
    TranslateAll(list);
    EXPECT_EQ(ApplyNamesToCopy(list, temp / "new/deeper", false, DefaultTemplate).Status,
        ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "成功" }));
    EXPECT_EQ(TreeOf(temp / "new"),
        (std::vector<std::string> { "deeper/", "deeper/src/", "deeper/src/.hidden",
            "deeper/src/T1_a.txt", "deeper/src/T2_loop@" }));
}

TEST(CopyFlow, WithoutSubfoldersTheirRowsFail)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFolder("out");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, false); // a.txt, loop, sub/b.txt
    TranslateAll(list);
    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", false, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "成功", "失败:2" }));
    EXPECT_EQ(list.Read(3)->StatusColour, TextColour::Red);
    EXPECT_TRUE(temp.Exists("src/sub/b.txt"));
    EXPECT_FALSE(temp.Exists("out/src/sub"));
}

// Only what this copy made is renamed: a file of the same name left in the destination by an
// earlier copy is not this row's copy.
TEST(CopyFlow, AnEntryThisCopyDidNotMakeIsNeverRenamed)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFile("out/src/sub/b.txt", "stale");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, false); // a.txt, loop, sub/b.txt
    TranslateAll(list);
    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", false, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "成功", "失败:2" }));
    EXPECT_EQ(temp.ReadFile("out/src/sub/b.txt"), "stale");
    EXPECT_FALSE(temp.Exists("out/src/sub/T3_b.txt"));
}

// "另存为" works on the list's own roots: what a drop gave, never the folder chosen before it.
TEST(CopyFlow, ADroppedListCopiesItsOwnRootsNotTheFolderChosenBefore)
{
    test::TempFolder temp;
    temp.MakeFile("chosen-before/z.txt", "z");
    temp.MakeFile("dropped/d.txt", "d");
    temp.MakeFile("dropped/inner/e.txt", "e");
    temp.MakeFile("loose.tar.gz", "loose");
    temp.MakeFolder("out");
    FileList list;
    ChooseSourceFolder(list, temp / "chosen-before", false, false);
    ImportDroppedPaths(list, { temp / "dropped/", temp / "loose.tar.gz" }, true, true);
    // dropped T1, d.txt T2, inner T3, e.txt T4, loose.tar.gz T5
    ASSERT_EQ(list.Count(), 5u);
    TranslateAll(list);
    const auto outside = [&temp] {
        std::vector<std::string> tree = TreeOf(temp.Path());
        std::erase_if(tree, [](const std::string& path) { return path.starts_with("out/"); });
        return tree;
    };
    const std::vector<std::string> before = outside();

    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string>(5, "成功")));
    EXPECT_EQ(TreeOf(temp / "out"),
        (std::vector<std::string> { "T1_dropped/", "T1_dropped/T2_d.txt", "T1_dropped/T3_inner/",
            "T1_dropped/T3_inner/T4_e.txt", "T5_loose.tar.gz" }));
    EXPECT_EQ(temp.ReadFile("out/T5_loose.tar.gz"), "loose");
    // The originals and the folder chosen before are as they were.
    EXPECT_EQ(outside(), before);
}

// A folder dropped with one of its own subfolders lists that subfolder twice; each row is renamed
// in the copy of the root it was collected from.
TEST(CopyFlow, AFolderDroppedWithItsSubfolderGivesTwoCopies)
{
    test::TempFolder temp;
    temp.MakeFile("one/a.txt", "a");
    temp.MakeFile("one/inner/b.txt", "b");
    FileList list;
    ImportDroppedPaths(list, { temp / "one", temp / "one/inner" }, true, true);
    // one T1, a.txt T2, inner T3, b.txt T4 | inner T5, b.txt T6
    ASSERT_EQ(list.Count(), 6u);
    TranslateAll(list);
    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string>(6, "成功")));
    EXPECT_EQ(TreeOf(temp / "out"),
        (std::vector<std::string> { "T1_one/", "T1_one/T2_a.txt", "T1_one/T3_inner/",
            "T1_one/T3_inner/T4_b.txt", "T5_inner/", "T5_inner/T6_b.txt" }));
    EXPECT_EQ(
        TreeOf(temp / "one"), (std::vector<std::string> { "a.txt", "inner/", "inner/b.txt" }));
}

// Two dropped roots with the same name are never mixed in one copy: the first is copied, the rows
// of the second fail with 17 and nothing of it is copied.
TEST(CopyFlow, OfTwoRootsWithTheSameNameOnlyTheFirstIsCopied)
{
    test::TempFolder temp;
    temp.MakeFile("x/photos/a.jpg", "x");
    temp.MakeFile("y/photos/b.jpg", "y");
    FileList list;
    ImportDroppedPaths(list, { temp / "x/photos", temp / "y/photos" }, true, false);
    TranslateAll(list); // a.jpg T1, b.jpg T2
    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "失败:17" }));
    EXPECT_EQ(TreeOf(temp / "out"), (std::vector<std::string> { "photos/", "photos/T1_a.jpg" }));
    EXPECT_EQ(temp.ReadFile("y/photos/b.jpg"), "y");
}

struct SameCase {
    const char* Name;
    std::vector<std::string> Dropped; // relative to the temporary folder; empty: pick "src"
    std::string Chosen; // relative to the temporary folder
    std::function<void(const test::TempFolder&)> Prepare = nullptr;
};

class CopyOntoASource : public testing::TestWithParam<SameCase> { };

// When a copy would land on a root itself, or on a folder that holds one, nothing is copied or
// renamed and every row fails with 22.
TEST_P(CopyOntoASource, ChangesNothingAndFailsEveryRow)
{
    const SameCase& c = GetParam();
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFile("q/one/w/one/c.txt", "c");
    temp.MakeFolder("out");
    if (c.Prepare)
        c.Prepare(temp);
    FileList list;
    if (c.Dropped.empty()) {
        ChooseSourceFolder(list, temp / "src", true, true);
    } else {
        std::vector<std::string> paths;
        for (const std::string& path : c.Dropped)
            paths.push_back(temp / path);
        ImportDroppedPaths(list, paths, true, true);
    }
    ASSERT_GT(list.Count(), 0u);
    TranslateAll(list);
    const std::vector<std::string> before = TreeOf(temp.Path());

    EXPECT_EQ(ApplyNamesToCopy(list, temp / c.Chosen, true, DefaultTemplate).Status,
        ApplyStatus::DestinationIsSource);
    EXPECT_EQ(Statuses(list), std::vector<std::string>(list.Count(), "失败:22"));
    EXPECT_EQ(list.Read(1)->StatusColour, TextColour::Red);
    EXPECT_EQ(TreeOf(temp.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Destinations, CopyOntoASource,
    testing::Values(SameCase { "IntoTheSourcesParent", {}, "" },
        SameCase { "IntoALinkToTheParent", {}, "parent-link",
            [](const test::TempFolder& temp) { temp.MakeLink("parent-link", temp.Path()); } },
        SameCase { "OntoALinkToTheSource", {}, "out",
            [](const test::TempFolder& temp) { temp.MakeLink("out/src", temp / "src"); } },
        SameCase { "ASubfolderDroppedWithItsParent", { "src", "src/sub" }, "src" },
        SameCase { "OntoAFolderThatHoldsTheSource", { "q/one/w/one" }, "q" },
        SameCase { "ADroppedFileIntoItsOwnFolder", { "src/a.txt" }, "src" }),
    [](const testing::TestParamInfo<SameCase>& paramInfo) {
        return std::string(paramInfo.param.Name);
    });

// A link in the destination where the copy expects a folder is never followed: nothing outside
// the chosen folder is written or renamed, and the rows concerned fail with ELOOP.
TEST(CopyFlow, ALinkInTheDestinationIsNeverFollowed)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFile("elsewhere/b.txt", "outside");
    temp.MakeFolder("out/src");
    temp.MakeLink("out/src/sub", temp / "elsewhere");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, true);
    TranslateAll(list); // src T1, a.txt T2, loop T3, sub T4, b.txt T5

    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list),
        (std::vector<std::string> { "成功", "成功", "成功", "失败:40", "失败:40" }));
    EXPECT_EQ(TreeOf(temp / "elsewhere"), std::vector<std::string> { "b.txt" });
    EXPECT_EQ(temp.ReadFile("elsewhere/b.txt"), "outside");
    EXPECT_EQ(TreeOf(temp / "out"),
        (std::vector<std::string> {
            "T1_src/", "T1_src/.hidden", "T1_src/T2_a.txt", "T1_src/T3_loop@", "T1_src/sub@" }));
}

TEST(CopyFlow, ALinkInPlaceOfTheCopyItselfIsNeverFollowed)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFile("elsewhere/a.txt", "outside");
    temp.MakeLink("out/src", temp / "elsewhere");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, true);
    TranslateAll(list);
    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), std::vector<std::string>(5, "失败:40"));
    EXPECT_EQ(TreeOf(temp / "elsewhere"), std::vector<std::string> { "a.txt" });
    EXPECT_EQ(temp.ReadFile("elsewhere/a.txt"), "outside");
}

// A copy never replaces what is in the destination: a file there fails its row with 17 and keeps
// its name and contents, also a link to a file elsewhere; a folder there is used as found.
TEST(CopyFlow, FilesAlreadyInTheDestinationAreKept)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFile("src/c.txt", "new c");
    temp.MakeFile("out/src/a.txt", "mine");
    temp.MakeFile("out/src/sub/other.txt", "other");
    temp.MakeFile("elsewhere/target", "outside");
    temp.MakeLink("out/src/c.txt", temp / "elsewhere/target");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, false); // a.txt, c.txt, loop, sub/b.txt
    TranslateAll(list);

    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "失败:17", "失败:17", "成功", "成功" }));
    EXPECT_EQ(temp.ReadFile("out/src/a.txt"), "mine");
    EXPECT_EQ(temp.ReadFile("elsewhere/target"), "outside");
    EXPECT_EQ(TreeOf(temp / "out"),
        (std::vector<std::string> { "src/", "src/.hidden", "src/T3_loop@", "src/a.txt",
            "src/c.txt@", "src/sub/", "src/sub/T4_b.txt", "src/sub/other.txt" }));
}

// A file whose copy failed keeps the copy's failure and is never renamed; the others go on.
TEST(CopyFlow, ACopyCutShortFailsItsRowWithTheReason)
{
    test::TempFolder temp;
    temp.MakeFile("src/big.bin", std::string(200000, 'x'));
    temp.MakeFile("src/small.txt", "small");
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, false); // big.bin, small.txt
    TranslateAll(list);
    temp.MakeFolder("out");
    ApplyStatus result = ApplyStatus::NothingListed;
    {
        test::FileSizeLimit limit(65536);
        ASSERT_TRUE(limit.Applied);
        result = ApplyNamesToCopy(list, temp / "out", false, DefaultTemplate).Status;
    }
    EXPECT_EQ(result, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "失败:27", "成功" }));
    EXPECT_EQ(TreeOf(temp / "out"), (std::vector<std::string> { "src/", "src/T2_small.txt" }));
}

// On a real full disk: the file that did not fit fails with 28 and leaves nothing behind, an old
// file of the same name already there is neither replaced nor renamed, and the rest go on.
TEST(CopyFlow, AFullDiskFailsTheRowsItStopped)
{
    test::TempFolder temp;
    temp.MakeFile("src/a.bin", std::string(100 * 1024, 'a'));
    temp.MakeFile("src/b.bin", std::string(400 * 1024, 'b'));
    temp.MakeFile("src/c.txt", "c");
    temp.MakeFile("src/e.bin", std::string(400 * 1024, 'e'));
    temp.MakeFile("src/sub/d.txt", "d");
    const std::string disk = temp.MakeFolder("disk");
    test::SmallFileSystem small(disk, 256);
    if (!small.Mounted())
        GTEST_SKIP() << small.Reason();
    temp.MakeFile("disk/src/b.bin", "old b");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, true); // src, a, b, c, e, sub, d
    TranslateAll(list);

    EXPECT_EQ(ApplyNamesToCopy(list, disk, true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list),
        (std::vector<std::string> {
            "成功", "成功", "失败:17", "成功", "失败:28", "成功", "成功" }));
    EXPECT_EQ(list.Read(5)->StatusColour, TextColour::Red);
    EXPECT_EQ(TreeOf(disk),
        (std::vector<std::string> { "T1_src/", "T1_src/T2_a.bin", "T1_src/T4_c.txt",
            "T1_src/T6_sub/", "T1_src/T6_sub/T7_d.txt", "T1_src/b.bin" }));
    EXPECT_EQ(temp.ReadFile("disk/T1_src/T2_a.bin"), std::string(100 * 1024, 'a'));
    EXPECT_EQ(temp.ReadFile("disk/T1_src/b.bin"), "old b");
}

TEST(CopyFlow, NamesEndingInADotOrNotUtf8AreCopiedAndRenamedAsThemselves)
{
    test::TempFolder temp;
    const std::vector<std::string> names { "abc", "abc.", "solo.", "x..", "\xb1\xa8.zip",
        "\xff\xfe" };
    for (const std::string& name : names)
        temp.MakeFile("src/" + name, "contents of " + name);
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, false);
    ASSERT_EQ(list.Count(), names.size());
    TranslateAll(list);
    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", false, "{原}-{翻}").Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), std::vector<std::string>(names.size(), "成功"));
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        const std::string name
            = entry.Extension.empty() ? entry.OldName : entry.OldName + "." + entry.Extension;
        const std::string renamed = entry.OldName + "-T" + std::to_string(row)
            + (entry.Extension.empty() ? "" : "." + entry.Extension);
        EXPECT_EQ(temp.ReadFile("out/src/" + renamed), "contents of " + name) << renamed;
        EXPECT_FALSE(temp.Exists("out/src/" + name)) << name;
        EXPECT_EQ(temp.ReadFile("src/" + name), "contents of " + name);
    }
}

// Nothing is done for a row when nothing is to be done: the copy keeps its name.
TEST(CopyFlow, RowsWithoutTranslationOrANewNameInTheCopy)
{
    test::TempFolder temp;
    temp.MakeFile("src/a.txt", "a");
    temp.MakeFile("src/b.txt", "b");
    temp.MakeFile("src/c.txt", "c");
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, false);
    ASSERT_TRUE(list.WriteTranslation(list.Generation(), 1, "已翻译", TextColour::Black, "a"));
    ASSERT_TRUE(list.WriteTranslation(list.Generation(), 3, "已翻译", TextColour::Black, "丙"));
    EXPECT_EQ(ApplyNamesToCopy(list, temp / "out", false, "{翻}").Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list),
        (std::vector<std::string> { "未改名:译文与原名相同", "未改名:无译文", "成功" }));
    EXPECT_EQ(TreeOf(temp / "out"),
        (std::vector<std::string> { "src/", "src/a.txt", "src/b.txt", "src/丙.txt" }));
}

// A row that cannot be placed inside a copy fails and is never renamed where it is.
TEST(CopyFlow, EditedRowsOutsideTheirRootFailUntouched)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFile("elsewhere/a.txt", "outside");
    temp.MakeFile("elsewhere/b.txt", "outside");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, false); // a.txt, loop, sub/b.txt
    TranslateAll(list);
    const ListGeneration generation = list.Generation();
    ASSERT_TRUE(list.SetCell(generation, 1, FileColumn::Directory, temp / "elsewhere"));
    ASSERT_TRUE(
        list.SetCell(generation, 3, FileColumn::Directory, temp / "src/sub/../../elsewhere"));
    ASSERT_TRUE(list.SetCell(generation, 2, FileColumn::OldName, "../../elsewhere/a"));
    ASSERT_TRUE(list.SetCell(generation, 2, FileColumn::Extension, "txt"));
    const std::vector<std::string> elsewhere = TreeOf(temp / "elsewhere");

    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), std::vector<std::string>(3, "失败:2"));
    EXPECT_EQ(TreeOf(temp / "elsewhere"), elsewhere);
    EXPECT_EQ(TreeOf(temp / "out/src"),
        (std::vector<std::string> { ".hidden", "a.txt", "loop@", "sub/", "sub/b.txt" }));
}

TEST(CopyFlow, AListWithoutRootsRenamesNothing)
{
    test::TempFolder temp;
    temp.MakeFile("src/a.txt", "a");
    FileEntry entry;
    entry.Directory = temp / "src";
    entry.OldName = "a";
    entry.Extension = "txt";
    entry.TranslatedName = "甲";
    FileList list;
    list.Replace(std::vector<FileEntry> { entry });
    EXPECT_EQ(
        ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status, ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), std::vector<std::string> { "失败:2" });
    EXPECT_TRUE(temp.Exists("src/a.txt"));
    EXPECT_TRUE(TreeOf(temp / "out").empty());
}

TEST(CopyFlow, ADestinationInsideTheSourceIsNotCopiedIntoItself)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFolder("src/out");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, false); // a.txt, loop, sub/b.txt
    TranslateAll(list);

    EXPECT_EQ(ApplyNamesToCopy(list, temp / "src/out", true, DefaultTemplate).Status,
        ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), (std::vector<std::string>(3, "成功")));
    EXPECT_EQ(TreeOf(temp / "src/out"),
        (std::vector<std::string> { "src/", "src/.hidden", "src/T1_a.txt", "src/T2_loop@",
            "src/out/", "src/sub/", "src/sub/T3_b.txt" }));
    EXPECT_TRUE(temp.Exists("src/a.txt"));
}

TEST(CopyFlow, AnEmptyListCopiesNothing)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFolder("out");
    FileList list;
    EXPECT_EQ(ApplyNamesToCopy(list, temp / "out", true, DefaultTemplate).Status,
        ApplyStatus::NothingListed);
    EXPECT_TRUE(TreeOf(temp / "out").empty());
}

TEST(CopyFlow, AChosenFolderThatCannotBeUsedFailsEveryRow)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFile("taken", "file");
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, false);
    TranslateAll(list);
    EXPECT_EQ(ApplyNamesToCopy(list, temp / "taken", false, DefaultTemplate).Status,
        ApplyStatus::ChosenFolderFailed);
    EXPECT_EQ(Statuses(list), std::vector<std::string>(2, "失败:20"));
    EXPECT_EQ(temp.ReadFile("taken"), "file");
}

// "另存为" with "{翻}" while the process may hold no more than `descriptors` files open.
ApplyStatus ApplyWithFewDescriptors(
    rlim_t descriptors, FileList& list, const std::string& chosen, bool includeSubfolders)
{
    test::DescriptorLimit limit(descriptors);
    EXPECT_TRUE(limit.Applied);
    return ApplyNamesToCopy(list, chosen, includeSubfolders, "{翻}").Status;
}

// A drop of many files holds no descriptor per dropped file.
TEST(CopyFlow, ADropOfManyFilesIsCopiedWithFewDescriptors)
{
    test::TempFolder temp;
    std::vector<std::string> dropped;
    for (int i = 0; i < 300; ++i)
        dropped.push_back(temp.MakeFile("many/f" + std::to_string(i), std::to_string(i)));
    FileList list;
    ImportDroppedPaths(list, dropped, false, true);
    ASSERT_EQ(list.Count(), 300u);
    TranslateAll(list);
    EXPECT_EQ(ApplyWithFewDescriptors(64, list, temp / "out", false), ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), std::vector<std::string>(300, "成功"));
    for (std::size_t row = 1; row <= 300; ++row)
        EXPECT_EQ(temp.ReadFile("out/T" + std::to_string(row)), std::to_string(row - 1)) << row;
}

// Deeper than the copy keeps folders open for: the levels it let go are found again.
TEST(CopyFlow, CopiesAndRenamesADeepTree)
{
    test::TempFolder temp;
    std::string relative = "deep";
    for (int level = 0; level < 150; ++level) {
        relative += "/d";
        temp.MakeFile(relative + "/f.txt", std::to_string(level));
    }
    // Copied after the whole deep branch, from a level whose folders were let go by then.
    temp.MakeFile("deep/d/d/e/g.txt", "sibling");
    FileList list;
    ChooseSourceFolder(list, temp / "deep", true, false);
    ASSERT_EQ(list.Count(), 151u);
    TranslateAll(list);
    // Fewer than two descriptors for each level of the tree.
    EXPECT_EQ(ApplyWithFewDescriptors(200, list, temp / "out", true), ApplyStatus::Applied);
    EXPECT_EQ(Statuses(list), std::vector<std::string>(151, "成功"));
    EXPECT_EQ(temp.ReadFile("out/" + relative + "/T150.txt"), "149");
    EXPECT_EQ(temp.ReadFile("out/deep/d/T1.txt"), "0");
    EXPECT_EQ(temp.ReadFile("out/deep/d/d/e/T151.txt"), "sibling");
}

} // namespace
} // namespace talvik
