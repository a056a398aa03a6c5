/*
 * Tests three ways of renaming that never overwrite an entry already at the new name: by path with
 * a flag, by names in an open folder with a flag, and in an open folder by linking or checking.
 * Each is wrapped to the RenameFunction shape so the same tests run over every method.
 * MovingEntries also crosses the methods with files, folders and links.
 */
#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <tuple>

namespace talvik {
namespace {

// Renames `from` to `to` inside the temporary folder, one way or another.
using RenameFunction
    = std::error_code (*)(const test::TempFolder&, const std::string&, const std::string&);

// A method, named as it appears in the test names, with the wrapper that calls it.
struct RenameCase {
    const char* Name;
    RenameFunction Rename;
};

// The function pointer is a template argument, so each method gets its own plain function that
// matches RenameFunction; the paths are built under the temporary folder.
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
    // Opens the temporary folder without following a final link and passes names relative to it. A
    // failure to open is returned as the rename's error.
    FileDescriptor folder;
    if (const std::error_code error = OpenFolder(temp.Path(), FinalLink::Refuse, folder))
        return error;
    return InFolder(folder.Get(), from, to);
}

// One kind of entry: how it is made under a name, and what shows that the whole entry moved:
// the contents read at Inside below its new name.
struct EntryCase {
    const char* Name;
    void (*Make)(const test::TempFolder& temp, const std::string& name);
    std::string Inside;
    std::string Contents;
    bool IsLink = false;
};

const EntryCase EntryKinds[] = {
    { "File",
        [](const test::TempFolder& temp, const std::string& name) {
            temp.MakeFile(name, "contents");
        },
        "", "contents" },
    { "Folder",
        [](const test::TempFolder& temp, const std::string& name) {
            // Making the file also makes its parent, so the entry named is a folder holding one
            // file.
            temp.MakeFile(name + "/inside", "x");
        },
        "/inside", "x" },
    // A link moves itself, never its target.
    { "Link",
        [](const test::TempFolder& temp, const std::string& name) {
            temp.MakeFile("target", "t");
            // The target is relative, so reading through the new name still finds target in the
            // same folder.
            temp.MakeLink(name, "target");
        },
        "", "t", true },
};

class MovingEntries : public testing::TestWithParam<std::tuple<RenameCase, EntryCase>> { };

TEST_P(MovingEntries, MovesTheEntryWithItsContents)
{
    const auto& [method, kind] = GetParam();
    test::TempFolder temp;
    kind.Make(temp, "old");
    ASSERT_FALSE(method.Rename(temp, "old", "new"));
    EXPECT_FALSE(temp.Exists("old"));
    // For a folder, Inside adds "/inside", so the read shows that the folder's contents moved with
    // it.
    EXPECT_EQ(temp.ReadFile("new" + kind.Inside), kind.Contents);
    struct stat info { };
    ASSERT_EQ(lstat((temp / "new").c_str(), &info), 0);
    // lstat does not follow links, so a moved link must still be a link, and a file or folder must
    // not have become one.
    EXPECT_EQ(S_ISLNK(info.st_mode), kind.IsLink);
    if (kind.IsLink) {
        EXPECT_EQ(temp.ReadFile("target"), "t");
    }
}

// The fixture owns one temporary folder per test, and Rename forwards to the parameter's method.
class NoReplaceRename : public testing::TestWithParam<RenameCase> {
protected:
    std::error_code Rename(const std::string& from, const std::string& to)
    {
        return GetParam().Rename(Temp, from, to);
    }
    test::TempFolder Temp;
};

TEST_P(NoReplaceRename, NeverReplacesAnExistingEntry)
{
    Temp.MakeFile("a", "first");
    Temp.MakeFile("b", "second");
    Temp.MakeFolder("d/x");
    Temp.MakeFolder("e");
    Temp.MakeLink("dangling", "nowhere");
    EXPECT_EQ(Rename("a", "b").value(), EEXIST);
    EXPECT_EQ(Rename("d", "e").value(), EEXIST);
    // A dangling link counts as an existing entry, and the check on "nowhere" shows the rename did
    // not write through it.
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
    // 300 bytes is longer than the usual 255-byte name limit, so the rename fails and the source
    // stays in place.
    EXPECT_EQ(Rename("a", std::string(300, 'n')).value(), ENAMETOOLONG);
    EXPECT_TRUE(Temp.Exists("a"));
}

const RenameCase RenameMethods[] = {
    { "Flag", &RenameByPath<RenameNoReplace> },
    { "FlagInOpenFolder", &RenameInOpenFolder<RenameNoReplaceAt> },
    { "LinkOrCheckInOpenFolder", &RenameInOpenFolder<RenameByLinkOrCheckAt> },
};

INSTANTIATE_TEST_SUITE_P(WithFlagAndFallback, NoReplaceRename, testing::ValuesIn(RenameMethods),
    [](const testing::TestParamInfo<RenameCase>& paramInfo) {
        return std::string(paramInfo.param.Name);
    });

// Each test name joins a method and a kind, for example "FlagFile" or
// "LinkOrCheckInOpenFolderLink".
INSTANTIATE_TEST_SUITE_P(WithFlagAndFallback, MovingEntries,
    testing::Combine(testing::ValuesIn(RenameMethods), testing::ValuesIn(EntryKinds)),
    [](const testing::TestParamInfo<std::tuple<RenameCase, EntryCase>>& paramInfo) {
        return std::string(std::get<0>(paramInfo.param).Name) + std::get<1>(paramInfo.param).Name;
    });

} // namespace
} // namespace talvik
