#include "platform/FolderListing.h"
#include "platform/FolderNaming.h"
#include "platform/FolderOpening.h"
#include "support/MountedImage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <vector>

namespace talvik {
namespace {

FolderNaming NamingOf(const std::string& path)
{
    FileDescriptor folder;
    EXPECT_FALSE(OpenFolder(path, FinalLink::Follow, folder));
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(ListOpenFolder(folder.Get(), entries));
    FolderNaming naming;
    naming.Case = NameCase::Folded; // so that a query that sets nothing shows
    naming.NameMax = 0;
    EXPECT_FALSE(QueryFolderNaming(folder.Get(), entries, naming));
    return naming;
}

TEST(FolderNaming, ATemporaryFolderKeepsCase)
{
    test::TempFolder temp;
    temp.MakeFile("plain/readme.TXT", "r");
    temp.MakeFile("plain/Notes.txt", "n");
    const FolderNaming naming = NamingOf(temp / "plain");
    EXPECT_EQ(naming.Case, NameCase::Exact);
    EXPECT_EQ(naming.NameMax, 255u); // ext4, tmpfs, overlay alike
}

// Names listed in both cases are no sign of folding; nor is a folder without letters.
TEST(FolderNaming, NamesInBothCasesOrWithoutLettersAreExact)
{
    test::TempFolder temp;
    temp.MakeFile("both/a.txt");
    temp.MakeFile("both/A.TXT");
    temp.MakeFile("digits/123");
    temp.MakeFile("digits/报告");
    EXPECT_EQ(NamingOf(temp / "both").Case, NameCase::Exact);
    EXPECT_EQ(NamingOf(temp / "digits").Case, NameCase::Exact);
}

class FoldingFolderNaming : public testing::TestWithParam<test::ImageKind> { };

// The kernel's own types say so by their type or flag, an empty folder too; through FUSE only a
// name found in another case than it is listed in tells.
TEST_P(FoldingFolderNaming, IsFoundToFoldCase)
{
    test::MountedImage system(GetParam());
    if (!system.Mounted())
        GTEST_SKIP() << test::NameOf(GetParam()) << ": " << system.Reason();
    if (GetParam() != test::ImageKind::ExfatFuse) {
        EXPECT_EQ(NamingOf(system.Folder()).Case, NameCase::Folded);
    }
    const std::string file = system.Folder() + "/Readme.txt";
    FileDescriptor made(open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(made.Valid());
    const FolderNaming naming = NamingOf(system.Folder());
    EXPECT_EQ(naming.Case, NameCase::Folded);
    EXPECT_GE(naming.NameMax, 255u);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FoldingFolderNaming,
    testing::Values(
        test::ImageKind::Vfat, test::ImageKind::ExfatFuse, test::ImageKind::Ext4Casefold),
    [](const testing::TestParamInfo<test::ImageKind>& kind) {
        return std::string(test::NameOf(kind.param));
    });

} // namespace
} // namespace talvik
