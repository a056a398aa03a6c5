#include "platform/NoReplaceRename.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace talvik {
namespace {

using RenameFunction = int (*)(const std::string&, const std::string&);

struct RenameCase {
    const char* Name;
    RenameFunction Rename;
};

class NoReplaceRename : public testing::TestWithParam<RenameCase> { };

TEST_P(NoReplaceRename, MovesAFileAndKeepsItsContents)
{
    test::TempFolder temp;
    temp.MakeFile("old.txt", "contents");
    ASSERT_EQ(GetParam().Rename(temp / "old.txt", temp / "new.txt"), 0);
    EXPECT_FALSE(temp.Exists("old.txt"));
    EXPECT_EQ(temp.ReadFile("new.txt"), "contents");
}

TEST_P(NoReplaceRename, MovesAFolderWithItsContents)
{
    test::TempFolder temp;
    temp.MakeFile("old/inside", "x");
    ASSERT_EQ(GetParam().Rename(temp / "old", temp / "new"), 0);
    EXPECT_FALSE(temp.Exists("old"));
    EXPECT_EQ(temp.ReadFile("new/inside"), "x");
}

TEST_P(NoReplaceRename, MovesALinkItselfNotItsTarget)
{
    test::TempFolder temp;
    temp.MakeFile("target", "t");
    temp.MakeLink("link", "target");
    ASSERT_EQ(GetParam().Rename(temp / "link", temp / "renamed"), 0);
    EXPECT_TRUE(temp.Exists("target"));
    EXPECT_FALSE(temp.Exists("link"));
    EXPECT_EQ(temp.ReadFile("renamed"), "t");
}

TEST_P(NoReplaceRename, NeverReplacesAnExistingEntry)
{
    test::TempFolder temp;
    temp.MakeFile("a", "first");
    temp.MakeFile("b", "second");
    temp.MakeFolder("d/x");
    temp.MakeFolder("e");
    EXPECT_EQ(GetParam().Rename(temp / "a", temp / "b"), EEXIST);
    EXPECT_EQ(GetParam().Rename(temp / "d", temp / "e"), EEXIST);
    EXPECT_EQ(temp.ReadFile("a"), "first");
    EXPECT_EQ(temp.ReadFile("b"), "second");
    EXPECT_TRUE(temp.Exists("d/x"));
}

TEST_P(NoReplaceRename, ReportsAMissingEntryAndANameTooLong)
{
    test::TempFolder temp;
    temp.MakeFile("a");
    EXPECT_EQ(GetParam().Rename(temp / "missing", temp / "b"), ENOENT);
    EXPECT_EQ(GetParam().Rename(temp / "a", temp / std::string(300, 'n')), ENAMETOOLONG);
    EXPECT_TRUE(temp.Exists("a"));
}

INSTANTIATE_TEST_SUITE_P(WithFlagAndFallback, NoReplaceRename,
    testing::Values(RenameCase { "Flag", &RenameNoReplace },
        RenameCase { "LinkOrCheck", &RenameByLinkOrCheck }),
    [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace talvik
