#include "engine/Collection.h"
#include "engine/FolderCopy.h"
#include "engine/Renaming.h"
#include "platform/FolderListing.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace talvik {
namespace {

constexpr const char* DefaultTemplate = "{翻}_{原}";

// Every entry below a folder as "relative/path" (folders with a trailing "/", links with "@").
std::vector<std::string> TreeOf(const std::string& root)
{
    std::vector<std::string> found;
    std::vector<std::string> pending { "" };
    std::vector<FolderEntry> entries;
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        ListFolder(relative.empty() ? root : root + "/" + relative, FinalLink::Follow, entries);
        for (const FolderEntry& entry : entries) {
            const std::string path = relative.empty() ? entry.Name : relative + "/" + entry.Name;
            if (entry.Kind == EntryKind::Folder) {
                found.push_back(path + "/");
                pending.push_back(path);
            } else {
                found.push_back(entry.Kind == EntryKind::Link ? path + "@" : path);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

void TranslateAll(FileList& list)
{
    for (std::size_t row = 1; row <= list.Count(); ++row)
        list.WriteTranslation(
            list.Generation(), row, "已翻译", ColourBlack, "T" + std::to_string(row));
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

    ApplyNamesToCopy(list, temp / "src", temp / "out/", true, DefaultTemplate);
    EXPECT_EQ(Statuses(list), (std::vector<std::string>(5, "成功")));
    EXPECT_EQ(TreeOf(temp / "out"),
        (std::vector<std::string> { "T1_src/", "T1_src/.hidden", "T1_src/T2_a.txt",
            "T1_src/T3_loop@", "T1_src/T4_sub/", "T1_src/T4_sub/T5_b.txt" }));
    EXPECT_EQ(temp.ReadFile("out/T1_src/T4_sub/T5_b.txt"), "b");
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
    ApplyNamesToCopy(list, temp / "src", temp / "new/deeper", false, DefaultTemplate);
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
    ApplyNamesToCopy(list, temp / "src", temp / "out", false, DefaultTemplate);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "成功", "失败:2" }));
    EXPECT_EQ(list.Read(3)->StatusColour, ColourRed);
    EXPECT_TRUE(temp.Exists("src/sub/b.txt"));
}

TEST(CopyFlow, RowsOutsideTheSourceAreRenamedWhereTheyAre)
{
    test::TempFolder temp;
    MakeSource(temp);
    // Its name starts with the source folder's name: it must not be taken for a part of it.
    temp.MakeFile("src2/c.txt", "c");
    temp.MakeFolder("out");
    FileList list;
    ImportDroppedPaths(list, { temp / "src2", temp / "src/sub" }, false, false);
    TranslateAll(list); // c.txt T1, b.txt T2

    ApplyNamesToCopy(list, temp / "src", temp / "out", true, DefaultTemplate);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "成功" }));
    EXPECT_TRUE(temp.Exists("src2/T1_c.txt"));
    EXPECT_TRUE(temp.Exists("out/src/sub/T2_b.txt"));
    EXPECT_TRUE(temp.Exists("src/sub/b.txt"));
}

TEST(CopyFlow, AnEmptyFolderBoxCopiesNothing)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFolder("out");
    FileList list;
    ImportDroppedPaths(list, { temp / "src/sub" }, false, true);
    TranslateAll(list); // sub T1, b.txt T2

    ApplyNamesToCopy(list, "", temp / "out", true, DefaultTemplate);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "成功" }));
    EXPECT_TRUE(TreeOf(temp / "out").empty());
    EXPECT_EQ(temp.ReadFile("src/T1_sub/T2_b.txt"), "b");
}

TEST(CopyFlow, IntoTheSourcesParentRenamesInPlace)
{
    test::TempFolder temp;
    MakeSource(temp);
    FileList list;
    ChooseSourceFolder(list, temp / "src", false, false);
    TranslateAll(list);
    ApplyNamesToCopy(list, temp / "src", temp.Path(), false, DefaultTemplate);
    EXPECT_EQ(Statuses(list), (std::vector<std::string> { "成功", "成功" }));
    EXPECT_EQ(TreeOf(temp / "src"),
        (std::vector<std::string> { ".hidden", "T1_a.txt", "T2_loop@", "sub/", "sub/b.txt" }));
}

TEST(CopyFlow, ADestinationInsideTheSourceIsNotCopiedIntoItself)
{
    test::TempFolder temp;
    MakeSource(temp);
    temp.MakeFolder("src/out");
    FileList list;
    ChooseSourceFolder(list, temp / "src", true, false); // a.txt, loop, sub/b.txt
    TranslateAll(list);

    ApplyNamesToCopy(list, temp / "src", temp / "src/out", true, DefaultTemplate);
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
    ApplyNamesToCopy(list, temp / "src", temp / "out", true, DefaultTemplate);
    EXPECT_TRUE(TreeOf(temp / "out").empty());
}

TEST(FolderTreeCopy, ReplacesFilesAndReportsWhatItCouldNotCopy)
{
    test::TempFolder temp;
    temp.MakeFile("from/a", "new");
    temp.MakeFile("to/a", "old");
    ASSERT_TRUE(CopyFolderTree(temp / "from", temp / "to", true));
    EXPECT_EQ(temp.ReadFile("to/a"), "new");

    ASSERT_EQ(mkfifo((temp / "from/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(CopyFolderTree(temp / "from", temp / "to", true));
    EXPECT_FALSE(temp.Exists("to/pipe"));
    EXPECT_FALSE(CopyFolderTree(temp / "missing", temp / "to", true));
    EXPECT_FALSE(CopyFolderTree(temp / "from", temp / "missing", true));
    EXPECT_FALSE(temp.Exists("missing"));
}

struct FolderPathCase {
    std::string Relative;
    int Expected;
};

class FolderPathCreation : public testing::TestWithParam<FolderPathCase> { };

TEST_P(FolderPathCreation, MakesMissingParents)
{
    test::TempFolder temp;
    temp.MakeFile("file");
    temp.MakeFolder("exists");
    const std::string path = GetParam().Relative.empty() ? "" : temp / GetParam().Relative;
    EXPECT_EQ(CreateFolderPath(path), GetParam().Expected);
    if (GetParam().Expected == 0) {
        struct stat info { };
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderPathCreation,
    testing::Values(FolderPathCase { "a", 0 }, FolderPathCase { "a/b/c/", 0 },
        FolderPathCase { "exists", 0 }, FolderPathCase { "exists/x/y", 0 },
        FolderPathCase { "file", EEXIST }, FolderPathCase { "file/x", ENOTDIR },
        FolderPathCase { "", ENOENT }));

} // namespace
} // namespace talvik
