#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/applying/RenameOrder_p.h"
#include "engine/applying/RenamePlan.h"
#include "engine/store/Collection.h"
#include "platform/FolderListing.h"
#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"
#include "support/MountedImage.h"
#include "support/PerformSteps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace talvik {
namespace {

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The folder's entries as the file system lists them, each with its contents.
std::map<std::string, std::string> Listing(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(ListFolder(folder, FinalLink::Follow, entries));
    std::map<std::string, std::string> listing;
    for (const FolderEntry& entry : entries)
        listing[entry.Name] = ReadFile(folder + "/" + entry.Name);
    return listing;
}

// A folder of entries whose names differ from the new ones in case only, and its list translated.
struct CaseFolder {
    explicit CaseFolder(const std::string& folder)
        : Path(folder + "/top")
    {
        EXPECT_EQ(mkdir(Path.c_str(), 0755), 0);
        for (const char* name :
            { "readme.TXT", "Notes.txt", "other.txt", "x.txt", "y.txt", "a.txt", "b.txt" })
            WriteFile(Path + "/" + name, name);
        ChooseSourceFolder(List, Path, false, false);
        const std::map<std::string, std::string> translations { { "readme", "README" },
            { "other", "NOTES" }, { "x", "Cat" }, { "y", "cat" }, { "a", "B" }, { "b", "A" } };
        for (std::size_t row = 1; row <= List.Count(); ++row) {
            const FileEntry entry = *List.Read(row);
            const auto found = translations.find(entry.OldName);
            if (found != translations.end()) {
                EXPECT_TRUE(List.WriteTranslation(
                    List.Generation(), row, "已翻译", TextColour::Black, found->second));
            }
        }
    }

    std::map<std::string, std::string> Cells(const FolderFacts& facts) const
    {
        const std::optional<NamePreview> preview
            = PreviewNames(List, List.Generation(), "{翻}", facts);
        EXPECT_TRUE(preview);
        std::map<std::string, std::string> cells;
        for (std::size_t row = 1; preview && row <= List.Count(); ++row) {
            const FileEntry entry = *List.Read(row);
            const RowPreview& cell = preview->Rows[row - 1];
            cells[entry.OldName + "." + entry.Extension]
                = cell.Kind == PreviewKind::Problem ? ProblemText(cell) : cell.Text;
        }
        return cells;
    }

    // The renames of the rows the checks let through, as the apply plans them.
    std::vector<PlannedRename> Renames(const std::vector<std::string>& names) const
    {
        std::vector<PlannedRename> renames;
        for (std::size_t row = List.Count(); row >= 1; --row) {
            const FileEntry entry = *List.Read(row);
            const RenamePlan plan = PlanRename(entry, "{翻}");
            if (std::find(names.begin(), names.end(), plan.From) != names.end())
                renames.push_back({ row, Path, plan.From, plan.To });
        }
        return renames;
    }

    std::string Path;
    FileList List;
};

class FoldingNames : public testing::TestWithParam<test::ImageKind> { };

// A change of case alone is no clash with the entry itself and goes through a temporary name; a
// name that differs from a kept one only in case is taken; two that differ only in case clash.
TEST_P(FoldingNames, CaseAloneIsOneNameThere)
{
    test::MountedImage system(GetParam());
    if (!system.Mounted())
        GTEST_SKIP() << test::NameOf(GetParam()) << ": " << system.Reason();
    const CaseFolder folder(system.Folder());
    const FolderFacts facts = FolderFacts::ForRenameInPlace(folder.List, folder.List.Generation());
    ASSERT_EQ(facts.NamingOf(facts.FolderIndex(folder.Path)).Case, NameCase::Folded);
    EXPECT_EQ(folder.Cells(facts),
        (std::map<std::string, std::string> { { "readme.TXT", "README.TXT" },
            { "Notes.txt", "(无译文)" }, { "other.txt", "已存在同名条目" },
            { "x.txt", "与第 7 行重名" }, { "y.txt", "与第 6 行重名" }, { "a.txt", "B.txt" },
            { "b.txt", "A.txt" } }));

    // Straight on, a change of case finds its new name taken by the entry itself.
    FileDescriptor opened;
    ASSERT_FALSE(OpenFolder(folder.Path, FinalLink::Follow, opened));
    EXPECT_EQ(RenameNoReplaceAt(opened.Get(), "Notes.txt", "NOTES.txt").value(), EEXIST);

    const std::vector<RenameStep> steps
        = OrderRenames(folder.Renames({ "readme.TXT", "a.txt", "b.txt" }), facts);
    ASSERT_EQ(steps.size(), 5u); // two for the change of case, three for the swap
    test::PerformSteps(steps);
    EXPECT_EQ(Listing(folder.Path),
        (std::map<std::string, std::string> { { "A.txt", "b.txt" }, { "B.txt", "a.txt" },
            { "Notes.txt", "Notes.txt" }, { "README.TXT", "readme.TXT" },
            { "other.txt", "other.txt" }, { "x.txt", "x.txt" }, { "y.txt", "y.txt" } }));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FoldingNames,
    testing::Values(
        test::ImageKind::Vfat, test::ImageKind::ExfatFuse, test::ImageKind::Ext4Casefold),
    [](const testing::TestParamInfo<test::ImageKind>& kind) {
        return std::string(test::NameOf(kind.param));
    });

// The same folder where case counts: every new name is free, and each rename is one step.
TEST(ExactNames, CaseMakesOtherNames)
{
    test::TempFolder temp;
    const CaseFolder folder(temp.Path());
    const FolderFacts facts = FolderFacts::ForRenameInPlace(folder.List, folder.List.Generation());
    EXPECT_EQ(folder.Cells(facts),
        (std::map<std::string, std::string> { { "readme.TXT", "README.TXT" },
            { "Notes.txt", "(无译文)" }, { "other.txt", "NOTES.txt" }, { "x.txt", "Cat.txt" },
            { "y.txt", "cat.txt" }, { "a.txt", "B.txt" }, { "b.txt", "A.txt" } }));
    const std::vector<RenameStep> steps = OrderRenames(
        folder.Renames({ "readme.TXT", "other.txt", "x.txt", "y.txt", "a.txt", "b.txt" }), facts);
    EXPECT_EQ(steps.size(), 6u);
    test::PerformSteps(steps);
    EXPECT_EQ(Listing(folder.Path).size(), 7u);
    EXPECT_EQ(ReadFile(folder.Path + "/cat.txt"), "y.txt");
}

} // namespace
} // namespace talvik
