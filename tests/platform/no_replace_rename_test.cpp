#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace talvik {
namespace {

// Renames `from` to `to` inside the temporary folder, one way or another.
using RenameFunction
    = std::error_code (*)(const test::TempFolder&, const std::string&, const std::string&);

struct RenameCase {
    const char* Name;
    RenameFunction Rename;
};

template <std::error_code (*ByPath)(const std::string&, const std::string&)>
std::error_code RenameByPath(
    const test::TempFolder& temp, const std::string& from, const std::string& to)
{
    return ByPath(temp / from, temp / to);
}

template <std::error_code (*InFolder)(int, const std::string&, const std::string&)>
std::error_code RenameInOpenFolder(
    const test::TempFolder& temp, const std::string& from, const std::string& to)
{
    FileDescriptor folder;
    if (const std::error_code error = OpenFolder(temp.Path(), FinalLink::Refuse, folder))
        return error;
    return InFolder(folder.Get(), from, to);
}

class NoReplaceRename : public testing::TestWithParam<RenameCase> {
protected:
    std::error_code Rename(const std::string& from, const std::string& to)
    {
        return GetParam().Rename(Temp, from, to);
    }
    test::TempFolder Temp;
};

TEST_P(NoReplaceRename, MovesAFileAndKeepsItsContents)
{
    Temp.MakeFile("old.txt", "contents");
    ASSERT_FALSE(Rename("old.txt", "new.txt"));
    EXPECT_FALSE(Temp.Exists("old.txt"));
    EXPECT_EQ(Temp.ReadFile("new.txt"), "contents");
}

TEST_P(NoReplaceRename, MovesAFolderWithItsContents)
{
    Temp.MakeFile("old/inside", "x");
    ASSERT_FALSE(Rename("old", "new"));
    EXPECT_FALSE(Temp.Exists("old"));
    EXPECT_EQ(Temp.ReadFile("new/inside"), "x");
}

TEST_P(NoReplaceRename, MovesALinkItselfNotItsTarget)
{
    Temp.MakeFile("target", "t");
    Temp.MakeLink("link", "target");
    ASSERT_FALSE(Rename("link", "renamed"));
    EXPECT_TRUE(Temp.Exists("target"));
    EXPECT_FALSE(Temp.Exists("link"));
    EXPECT_EQ(Temp.ReadFile("renamed"), "t");
}

TEST_P(NoReplaceRename, NeverReplacesAnExistingEntry)
{
    Temp.MakeFile("a", "first");
    Temp.MakeFile("b", "second");
    Temp.MakeFolder("d/x");
    Temp.MakeFolder("e");
    Temp.MakeLink("dangling", "nowhere");
    EXPECT_EQ(Rename("a", "b").value(), EEXIST);
    EXPECT_EQ(Rename("d", "e").value(), EEXIST);
    EXPECT_EQ(Rename("a", "dangling").value(), EEXIST);
    EXPECT_EQ(Temp.ReadFile("a"), "first");
    EXPECT_EQ(Temp.ReadFile("b"), "second");
    EXPECT_TRUE(Temp.Exists("d/x"));
    EXPECT_FALSE(Temp.Exists("nowhere"));
}

TEST_P(NoReplaceRename, ReportsAMissingEntryAndANameTooLong)
{
    Temp.MakeFile("a");
    EXPECT_EQ(Rename("missing", "b").value(), ENOENT);
    EXPECT_EQ(Rename("a", std::string(300, 'n')).value(), ENAMETOOLONG);
    EXPECT_TRUE(Temp.Exists("a"));
}

INSTANTIATE_TEST_SUITE_P(WithFlagAndFallback, NoReplaceRename,
    testing::Values(RenameCase { "Flag", &RenameByPath<RenameNoReplace> },
        RenameCase { "FlagInOpenFolder", &RenameInOpenFolder<RenameNoReplaceAt> },
        RenameCase { "LinkOrCheckInOpenFolder", &RenameInOpenFolder<RenameByLinkOrCheckAt> }),
    [](const testing::TestParamInfo<RenameCase>& paramInfo) {
        return std::string(paramInfo.param.Name);
    });

} // namespace
} // namespace talvik
