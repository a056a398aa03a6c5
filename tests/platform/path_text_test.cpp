/*
 * Tests path helpers that work on text only and never touch the file system. Parents, joins,
 * trimming and the last part are checked on absolute paths. A second set checks that relative
 * paths never get a slash at either end.
 */
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talvik {
namespace {

struct PathCase {
    std::string Path;
    std::string Parent; // ParentFolderOf
    std::string Folder; // FolderOfPath
};

class ParentFolder : public testing::TestWithParam<PathCase> { };

TEST_P(ParentFolder, IsTheTextBeforeTheLastSlash)
{
    EXPECT_EQ(ParentFolderOf(GetParam().Path), GetParam().Parent);
    EXPECT_EQ(FolderOfPath(GetParam().Path), GetParam().Folder);
}

// ParentFolderOf gives empty text for a path without a slash, while FolderOfPath gives "."; both
// give "/" for "/" and for "/a".
INSTANTIATE_TEST_SUITE_P(Paths, ParentFolder,
    testing::Values(PathCase { "/a/b", "/a", "/a" }, PathCase { "/a", "/", "/" },
        PathCase { "/", "/", "/" }, PathCase { "/a/b/c", "/a/b", "/a/b" },
        PathCase { "a/b", "", "a" }, PathCase { "", "", "." }, PathCase { "relative", "", "." }));

struct BelowCase {
    std::string Path;
    std::string Folder;
    std::optional<std::string> Expected;
};

class PathBelow : public testing::TestWithParam<BelowCase> { };

TEST_P(PathBelow, IsFoundOnlyUnderTheWholeFolderExactly)
{
    EXPECT_EQ(RelativePathUnder(GetParam().Path, GetParam().Folder), GetParam().Expected);
}

// Matching goes by whole parts and exact bytes, so "/src2/a" and "/SRC/a" are not under "/src",
// and nothing is under an empty folder. A relative folder matches like an absolute one.
INSTANTIATE_TEST_SUITE_P(Paths, PathBelow,
    testing::Values(BelowCase { "/src", "/src", "" }, BelowCase { "/src/a/b", "/src", "a/b" },
        BelowCase { "/src2/a", "/src", std::nullopt }, BelowCase { "/SRC/a", "/src", std::nullopt },
        BelowCase { "/other/src/a", "/src", std::nullopt }, BelowCase { "/a/b", "/", "a/b" },
        BelowCase { "/", "/", "" }, BelowCase { "/src/a", "", std::nullopt },
        BelowCase { "relative/a", "relative", "a" }));

TEST(PathText, JoinsTrimsAndTakesTheLastPart)
{
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");
    EXPECT_EQ(TrimTrailingSlashes("/a/b//"), "/a/b");
    // Trimming every slash would leave nothing, so one slash is kept for the root.
    EXPECT_EQ(TrimTrailingSlashes("///"), "/");
    EXPECT_EQ(LastPathPart("/a/b"), "b");
    EXPECT_EQ(LastPathPart("b"), "b");
    // The root has no last part.
    EXPECT_EQ(LastPathPart("/"), "");
}

TEST(PathText, RelativePathsHaveNoSlashAtEitherEnd)
{
    EXPECT_EQ(JoinRelativePath("a/b", "c"), "a/b/c");
    // An empty side is dropped instead of leaving a lone slash.
    EXPECT_EQ(JoinRelativePath("", "c"), "c");
    EXPECT_EQ(JoinRelativePath("a", ""), "a");
    EXPECT_EQ(JoinRelativePath("", ""), "");
    EXPECT_EQ(RelativeFolderOf("a/b/c"), "a/b");
    EXPECT_EQ(RelativeFolderOf("a"), "");
    EXPECT_EQ(RelativeFolderOf(""), "");
}

TEST(PathText, AnEntryNameNamesOneEntryOnly)
{
    EXPECT_TRUE(IsEntryName("a"));
    EXPECT_TRUE(IsEntryName("abc."));
    EXPECT_TRUE(IsEntryName("..."));
    // A name need not be valid UTF-8. The names refused are the empty name, "." and "..", and
    // names holding a slash or a NUL byte.
    EXPECT_TRUE(IsEntryName(std::string("\xff\xfe", 2)));
    EXPECT_FALSE(IsEntryName(""));
    EXPECT_FALSE(IsEntryName("."));
    EXPECT_FALSE(IsEntryName(".."));
    EXPECT_FALSE(IsEntryName("a/b"));
    // The length is given so that the NUL byte stays inside the string.
    EXPECT_FALSE(IsEntryName(std::string("a\0b", 3)));
}

} // namespace
} // namespace talvik
