#include "engine/applying/Renaming.h"
#include "engine/store/Collection.h"
#include "support/ActingAsNobody.h"
#include "support/StateHomeInTemp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using namespace std::string_literals;

// The applies below journal their renames into a temporary folder.
test::StateHomeInTemp* const Journals = static_cast<test::StateHomeInTemp*>(
    testing::AddGlobalTestEnvironment(new test::StateHomeInTemp));

constexpr const char* DefaultTemplate = "{翻}_{原}";

void Translate(FileList& list, std::size_t row, const std::string& translation)
{
    ASSERT_TRUE(
        list.WriteTranslation(list.Generation(), row, "已翻译", TextColour::Black, translation));
}

struct Outcome {
    std::string Status;
    TextColour Colour;
};

Outcome OutcomeOf(const FileList& list, std::size_t row)
{
    const auto entry = list.Read(row);
    EXPECT_TRUE(entry);
    return entry ? Outcome { entry->Status, entry->StatusColour } : Outcome {};
}

TEST(RenamingInPlace, RenamesContentsBeforeTheirFolder)
{
    test::TempFolder temp;
    temp.MakeFile("top/report.docx", "r");
    temp.MakeFile("top/sub/a.txt", "a");
    FileList list;
    ChooseSourceFolder(list, temp / "top", true, true);
    ASSERT_EQ(list.Count(), 4u); // top, report.docx, sub, a.txt
    Translate(list, 1, "顶");
    Translate(list, 2, "报告");
    Translate(list, 3, "子");
    Translate(list, 4, "甲");
    const FileEntry before = *list.Read(2);

    EXPECT_EQ(ApplyNamesInPlace(list, DefaultTemplate).Status, ApplyStatus::Applied);
    for (std::size_t row = 1; row <= 4; ++row) {
        EXPECT_EQ(OutcomeOf(list, row).Status, "成功") << row;
        EXPECT_EQ(OutcomeOf(list, row).Colour, TextColour::Black) << row;
    }
    EXPECT_EQ(temp.ReadFile("顶_top/报告_report.docx"), "r");
    EXPECT_EQ(temp.ReadFile("顶_top/子_sub/甲_a.txt"), "a");
    EXPECT_FALSE(temp.Exists("top"));
    // The row keeps its old name and translation; it now knows the name its entry has, and the
    // rows below the renamed folders go by their new paths.
    const FileEntry after = *list.Read(2);
    EXPECT_EQ(after.OldName, before.OldName);
    EXPECT_EQ(after.Extension, before.Extension);
    EXPECT_EQ(after.TranslatedName, before.TranslatedName);
    EXPECT_EQ(after.RenamedTo, "报告_report.docx");
    EXPECT_EQ(after.Directory, temp / "顶_top");
    EXPECT_EQ(list.Read(4)->Directory, temp / "顶_top/子_sub");
    EXPECT_EQ(list.Read(1)->Directory, temp / "顶_top");

    // A second run leaves the renamed rows alone: nothing is renamed twice, nothing fails.
    EXPECT_EQ(ApplyNamesInPlace(list, DefaultTemplate).Status, ApplyStatus::Applied);
    for (std::size_t row = 1; row <= 4; ++row)
        EXPECT_EQ(OutcomeOf(list, row).Status, "成功") << row;
    EXPECT_EQ(temp.ReadFile("顶_top/报告_report.docx"), "r");
    EXPECT_EQ(temp.ReadFile("顶_top/子_sub/甲_a.txt"), "a");
}

// A template that uses the translation gives a row without one no name of its own ("_e.txt"),
// and one whose translation is blanks only none either: such a row is left alone, says why in
// grey, and counts as no failure. Only an empty template skips it unmarked.
TEST(RenamingInPlace, ARowWithoutTranslationIsLeftAlone)
{
    test::TempFolder temp;
    temp.MakeFile("top/e.txt", "e");
    temp.MakeFile("top/f.txt", "f");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false); // e.txt, f.txt
    Translate(list, 2, " \t\xe3\x80\x80 ");
    for (const char* nameTemplate : { "{翻}_{原}", "{翻}", "{原}{翻}" }) {
        EXPECT_EQ(ApplyNamesInPlace(list, nameTemplate).Status, ApplyStatus::Applied);
        for (std::size_t row = 1; row <= 2; ++row) {
            EXPECT_EQ(OutcomeOf(list, row).Status, "未改名:无译文") << nameTemplate << row;
            EXPECT_EQ(OutcomeOf(list, row).Colour, TextColour::Grey) << nameTemplate << row;
        }
    }
    EXPECT_EQ(ApplyNamesInPlace(list, "").Status, ApplyStatus::Applied);
    EXPECT_EQ(OutcomeOf(list, 1).Status, "未改名:无译文");
    EXPECT_EQ(temp.ReadFile("top/e.txt"), "e");
    EXPECT_EQ(temp.ReadFile("top/f.txt"), "f");

    // A template without the translation still renames.
    EXPECT_EQ(ApplyNamesInPlace(list, "{原}-old").Status, ApplyStatus::Applied);
    EXPECT_EQ(OutcomeOf(list, 1).Status, "成功");
    EXPECT_EQ(temp.ReadFile("top/e-old.txt"), "e");
}

// A translation is trimmed of blanks before it is composed; one that is the old name itself
// leaves the row as it is rather than giving it its old name twice.
TEST(RenamingInPlace, TranslationsAreTrimmedAndTheOldNameIsKept)
{
    test::TempFolder temp;
    for (const char* name : { "IMG_2041.JPG", "千与千寻.mp4", "epsilon.txt" })
        temp.MakeFile("top/"s + name, name);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false); // epsilon, IMG_2041, 千与千寻
    Translate(list, 1, "   ");
    Translate(list, 2, "IMG_2041");
    Translate(list, 3, " 千与千寻 ");
    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}_{原}").Status, ApplyStatus::Applied);
    EXPECT_EQ(OutcomeOf(list, 1).Status, "未改名:无译文");
    EXPECT_EQ(OutcomeOf(list, 2).Status, "未改名:译文与原名相同");
    EXPECT_EQ(OutcomeOf(list, 3).Status, "未改名:译文与原名相同");
    for (std::size_t row = 1; row <= 3; ++row)
        EXPECT_EQ(OutcomeOf(list, row).Colour, TextColour::Grey) << row;

    Translate(list, 3, " 千与千寻 ");
    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}").Status, ApplyStatus::Applied);
    EXPECT_EQ(OutcomeOf(list, 3).Status, "未改名:译文与原名相同");
    EXPECT_EQ(temp.ReadFile("top/千与千寻.mp4"), "千与千寻.mp4");
    Translate(list, 3, " 千与千寻 x ");
    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}").Status, ApplyStatus::Applied);
    EXPECT_EQ(OutcomeOf(list, 3).Status, "成功");
    EXPECT_EQ(temp.ReadFile("top/千与千寻 x.mp4"), "千与千寻.mp4");
}

// For abc and abc. the old name and extension must lead back to each entry itself, not to the
// other one; names ending in "." have no extension.
TEST(RenamingInPlace, NamesEndingInADotRenameTheirOwnEntry)
{
    test::TempFolder temp;
    const std::vector<std::string> names { "abc", "abc.", "solo.", "x..", "a.b.", "\xb1\xa8." };
    for (const std::string& name : names)
        temp.MakeFile("top/" + name, "contents of " + name);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    ASSERT_EQ(list.Count(), names.size());
    for (std::size_t row = 1; row <= list.Count(); ++row)
        Translate(list, row, "T" + std::to_string(row));

    EXPECT_EQ(ApplyNamesInPlace(list, DefaultTemplate).Status, ApplyStatus::Applied);
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        const std::string name = entry.OldName; // all of the name: none has an extension
        EXPECT_EQ(entry.Extension, "") << name;
        EXPECT_EQ(OutcomeOf(list, row).Status, "成功") << name;
        EXPECT_EQ(temp.ReadFile("top/T" + std::to_string(row) + "_" + name), "contents of " + name);
        EXPECT_FALSE(temp.Exists("top/" + name)) << name;
    }
}

// Every row would get the same name: none is renamed, so no row takes the name by being first.
TEST(RenamingInPlace, ATemplateWithoutPlaceholdersRenamesNoRow)
{
    test::TempFolder temp;
    temp.MakeFile("top/a.txt", "a");
    temp.MakeFile("top/b.txt", "b");
    temp.MakeFile("top/c.txt", "c");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    EXPECT_EQ(ApplyNamesInPlace(list, "same").Status, ApplyStatus::Applied);
    for (std::size_t row = 1; row <= 3; ++row)
        EXPECT_EQ(OutcomeOf(list, row).Status, "失败:17") << row;
    EXPECT_FALSE(temp.Exists("top/same.txt"));
    EXPECT_EQ(temp.ReadFile("top/c.txt"), "c");
    EXPECT_EQ(temp.ReadFile("top/a.txt"), "a");
    EXPECT_EQ(temp.ReadFile("top/b.txt"), "b");
}

// One file, one translation, one template: the outcome and what is on disk afterwards.
struct RowCase {
    const char* Name;
    std::string FileName; // made in the folder "top" and listed
    std::string Translation;
    std::string Template;
    std::string ExpectedStatus;
    std::string ExpectedFileName; // the file's name afterwards
    std::function<void(const test::TempFolder&)> BeforeRenaming = nullptr;
};

class RenamingOneRow : public testing::TestWithParam<RowCase> { };

TEST_P(RenamingOneRow, GivesItsResultAndTouchesNothingElse)
{
    const RowCase& c = GetParam();
    test::TempFolder temp;
    temp.MakeFile("top/" + c.FileName, "contents");
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    // Made after the listing, the other file is in the folder but not in the list.
    temp.MakeFile("top/existing.txt", "existing");
    const std::size_t row = 1;
    ASSERT_EQ(list.Count(), 1u);
    Translate(list, row, c.Translation);
    if (c.BeforeRenaming)
        c.BeforeRenaming(temp);

    ApplyOptions options;
    options.JournalFolder = temp / "state";
    const ApplyResult result = ApplyNamesInPlace(list, c.Template, options);
    EXPECT_EQ(result.Status, ApplyStatus::Applied) << result.Error;
    EXPECT_EQ(OutcomeOf(list, row).Status, c.ExpectedStatus);
    const bool failed = c.ExpectedStatus.starts_with("失败:");
    if (failed) {
        EXPECT_EQ(OutcomeOf(list, row).Colour, TextColour::Red);
    }
    if (!c.ExpectedFileName.empty()) {
        EXPECT_EQ(temp.ReadFile("top/" + c.ExpectedFileName), "contents");
    }
    EXPECT_EQ(temp.ReadFile("top/existing.txt"), "existing");
}

const std::string NotUtf8("\xb1\xa8\xb8\xe6", 4);

INSTANTIATE_TEST_SUITE_P(Cases, RenamingOneRow,
    testing::Values(
        RowCase { "Default", "report.docx", "报告", DefaultTemplate, "成功", "报告_report.docx" },
        RowCase { "NewNameExists", "a.txt", "existing", "{翻}", "失败:17", "a.txt" },
        RowCase { "SlashInName", "a.txt", "A/B", "{翻}", "失败:22", "a.txt" },
        RowCase { "NulInName", "a.txt", std::string("A\0B", 3), "{翻}", "失败:22", "a.txt" },
        RowCase { "Dot", "a", ".", "{翻}", "失败:22", "a" },
        RowCase { "DotDot", "a", "..", "{翻}", "失败:22", "a" },
        RowCase { "NameTooLong", "a.txt", std::string(300, 'x'), "{翻}", "失败:36", "a.txt" },
        RowCase { "EmptyNameSkipsTheRow", "a.txt", "", "", "已翻译", "a.txt" },
        RowCase { "NotUtf8", NotUtf8 + ".zip", "压缩", DefaultTemplate, "成功",
            "压缩_" + NotUtf8 + ".zip" },
        RowCase { "NotUtf8Translation", "a.txt", "\xff\xfe", "{翻}", "成功", "\xff\xfe.txt" },
        RowCase { "Newlines", "two\nlines.txt", "三\n行", DefaultTemplate, "成功",
            "三\n行_two\nlines.txt" },
        RowCase { "Vanished", "gone.txt", "没了", "{翻}", "失败:2", "",
            [](const test::TempFolder& temp) { unlink((temp / "top/gone.txt").c_str()); } },
        // A row whose name would not change is left alone, which is no failure.
        RowCase { "TranslationIsTheName", "a.txt", "a", "{翻}", "未改名:译文与原名相同", "a.txt" },
        RowCase { "TemplateGivesTheOldName", "a.txt", "甲", "{原}", "未改名:名称不变", "a.txt" },
        RowCase { "SameNameEndingInADot", "a.", "a.", "{翻}", "未改名:译文与原名相同", "a." },
        RowCase { "SameNameButVanished", "gone.txt", "gone", "{翻}", "未改名:译文与原名相同", "",
            [](const test::TempFolder& temp) { unlink((temp / "top/gone.txt").c_str()); } },
        RowCase { "NoTranslation", "a.txt", "", DefaultTemplate, "未改名:无译文", "a.txt" },
        RowCase { "NoTranslationAndATemplateWithoutIt", "a.txt", "", "{原}_x", "成功", "a_x.txt" }),
    [](const testing::TestParamInfo<RowCase>& paramInfo) {
        return std::string(paramInfo.param.Name);
    });

// Every kind of entry a row can stand for is renamed as it is: a link itself, never its target,
// and a pipe without being opened.
struct KindCase {
    const char* Name;
    void (*Make)(const test::TempFolder& temp, const std::string& relative);
    bool IsFolder; // the row is a folder row
    mode_t Type;
};

class RenamingEachKind : public testing::TestWithParam<KindCase> { };

TEST_P(RenamingEachKind, RenamesTheEntryItself)
{
    const KindCase& c = GetParam();
    test::TempFolder temp;
    temp.MakeFile("elsewhere/target", "t");
    c.Make(temp, "top/entry");
    FileEntry entry;
    entry.Directory = c.IsFolder ? temp / "top/entry" : temp / "top";
    entry.OldName = "entry";
    entry.TranslatedName = "条目";
    entry.IsFolder = c.IsFolder;
    FileList list;
    list.Replace(std::vector<FileEntry> { entry });
    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}").Status, ApplyStatus::Applied);
    EXPECT_EQ(OutcomeOf(list, 1).Status, "成功");
    EXPECT_FALSE(temp.Exists("top/entry"));
    struct stat info { };
    ASSERT_EQ(lstat((temp / "top/条目").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.Type);
    EXPECT_EQ(temp.ReadFile("elsewhere/target"), "t");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RenamingEachKind,
    testing::Values(KindCase { "File",
                        [](const test::TempFolder& temp, const std::string& relative) {
                            temp.MakeFile(relative, "f");
                        },
                        false, S_IFREG },
        KindCase { "Folder",
            [](const test::TempFolder& temp, const std::string& relative) {
                temp.MakeFile(relative + "/inside", "i");
            },
            true, S_IFDIR },
        KindCase { "LinkToAFile",
            [](const test::TempFolder& temp, const std::string& relative) {
                temp.MakeLink(relative, temp / "elsewhere/target");
            },
            false, S_IFLNK },
        KindCase { "LinkToAFolder",
            [](const test::TempFolder& temp, const std::string& relative) {
                temp.MakeLink(relative, temp / "elsewhere");
            },
            false, S_IFLNK },
        KindCase { "Pipe",
            [](const test::TempFolder& temp, const std::string& relative) {
                temp.MakeFolder("top");
                EXPECT_EQ(mkfifo((temp / relative).c_str(), 0600), 0);
            },
            false, S_IFIFO }),
    [](const testing::TestParamInfo<KindCase>& paramInfo) {
        return std::string(paramInfo.param.Name);
    });

// Rows whose own name or folder could lead the rename elsewhere are refused untouched.
TEST(RenamingInPlace, RefusesRowsThatDoNotNameOneEntry)
{
    test::TempFolder temp;
    temp.MakeFile("top/inner/file", "f");
    FileEntry escaping;
    escaping.Directory = temp / "top/inner";
    escaping.OldName = "../inner";
    escaping.TranslatedName = "moved";
    FileEntry relative;
    relative.Directory = "top/inner";
    relative.OldName = "file";
    relative.TranslatedName = "moved";
    FileEntry root;
    root.Directory = "/";
    root.IsFolder = true;
    root.TranslatedName = "根";
    FileList list;
    list.Replace(std::vector<FileEntry> { escaping, relative, root });
    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}").Status, ApplyStatus::Applied);
    EXPECT_EQ(OutcomeOf(list, 1).Status, "失败:22");
    EXPECT_EQ(OutcomeOf(list, 2).Status, "失败:2");
    EXPECT_EQ(OutcomeOf(list, 3).Status, "失败:22");
    EXPECT_EQ(temp.ReadFile("top/inner/file"), "f");
}

TEST(RenamingInPlace, AReadOnlyFolderGivesNoAccess)
{
    test::TempFolder temp;
    temp.MakeFile("top/a.txt", "a");
    ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((temp / "top").c_str(), 0555), 0);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    Translate(list, 1, "甲");
    // The journal goes where the other user may write.
    ASSERT_EQ(chmod(temp.MakeFolder("state").c_str(), 0777), 0);
    ApplyOptions options;
    options.JournalFolder = temp / "state/talvik";
    {
        test::ActingAsNobody nobody;
        EXPECT_EQ(ApplyNamesInPlace(list, "{翻}_{原}", options).Status, ApplyStatus::Applied);
    }
    EXPECT_EQ(OutcomeOf(list, 1).Status, "失败:13");
    EXPECT_EQ(temp.ReadFile("top/a.txt"), "a");
    chmod((temp / "top").c_str(), 0755);
}

TEST(RenamingInPlace, StopsWhenTheListIsReplaced)
{
    test::TempFolder temp;
    for (const char* name : { "a.txt", "b.txt", "c.txt" })
        temp.MakeFile("top/"s + name);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    for (std::size_t row = 1; row <= 3; ++row)
        Translate(list, row, "译" + std::to_string(row));
    ApplyOptions options;
    options.JournalFolder = temp / "state";
    // The list is replaced once the first row is done: the rename in hand when the apply finds
    // out is the last one.
    options.Progress = [&list](std::size_t) { list.Clear(); };
    EXPECT_EQ(ApplyNamesInPlace(list, "{翻}_{原}", options).Status, ApplyStatus::ListReplaced);
    EXPECT_EQ(temp.Exists("top/a.txt") + temp.Exists("top/b.txt") + temp.Exists("top/c.txt"), 1);
}

} // namespace
} // namespace talvik
