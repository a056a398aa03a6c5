#include "platform/FileCopy.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

struct stat StatusOf(const std::string& path)
{
    struct stat info { };
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    ListFolder(folder, FinalLink::Follow, entries);
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries)
        names.push_back(entry.Name);
    return names;
}

class FileCopy : public testing::TestWithParam<std::size_t> { };

TEST_P(FileCopy, CopiesContentsPermissionBitsAndModificationTime)
{
    test::TempFolder temp;
    std::string contents(GetParam(), '\0');
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 131 % 251);
    const std::string from = temp.MakeFile("from", contents);
    ASSERT_EQ(chmod(from.c_str(), 0640), 0);
    const struct timespec times[2] = { { 1000000000, 5 }, { 1200000000, 123456789 } };
    ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

    ASSERT_EQ(CopyFileReplacing(from, temp / "to"), 0);
    EXPECT_EQ(temp.ReadFile("to"), contents);
    const struct stat copy = StatusOf(temp / "to");
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string> { "from", "to" }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileCopy, testing::Values(0, 1, 4096, 3 * 1024 * 1024 + 7));

TEST(FileCopyReplacing, ReplacesAnExistingFile)
{
    test::TempFolder temp;
    const std::string from = temp.MakeFile("from", "new");
    const std::string to = temp.MakeFile("to", "old and longer");
    ASSERT_EQ(CopyFileReplacing(from, to), 0);
    EXPECT_EQ(temp.ReadFile("to"), "new");
}

TEST(FileCopyReplacing, CopyingAFileOntoItselfKeepsIt)
{
    test::TempFolder temp;
    const std::string file = temp.MakeFile("file", "keep me");
    ASSERT_EQ(CopyFileReplacing(file, temp / "./file"), 0);
    EXPECT_EQ(temp.ReadFile("file"), "keep me");
}

TEST(FileCopyReplacing, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    test::TempFolder temp;
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    temp.MakeFile("target", "t");
    temp.MakeLink("link", "target");
    temp.MakeFolder("folder");
    EXPECT_EQ(CopyFileReplacing(temp / "pipe", temp / "a"), EINVAL);
    EXPECT_EQ(CopyFileReplacing(temp / "link", temp / "b"), EINVAL);
    EXPECT_EQ(CopyFileReplacing(temp / "folder", temp / "c"), EINVAL);
    EXPECT_EQ(CopyFileReplacing(temp / "missing", temp / "d"), ENOENT);
    EXPECT_EQ(
        Names(temp.Path()), (std::vector<std::string> { "folder", "link", "pipe", "target" }));
}

TEST(FileCopyReplacing, AFailedCopyLeavesNeitherAHalfFileNorATemporaryOne)
{
    test::TempFolder temp;
    const std::string from = temp.MakeFile("from", "data");
    temp.MakeFile("to/inside", "kept");
    EXPECT_EQ(CopyFileReplacing(from, temp / "to"), EISDIR);
    EXPECT_EQ(temp.ReadFile("to/inside"), "kept");
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string> { "from", "to" }));
    EXPECT_EQ(CopyFileReplacing(from, temp / "missing/to"), ENOENT);
}

// A copy cut short (here by a file size limit, as by a full disk) leaves no half file behind:
// a new target is removed again, an existing one keeps its old contents.
TEST(FileCopyReplacing, ACopyCutShortLeavesNoHalfFile)
{
    test::TempFolder temp;
    const std::string from = temp.MakeFile("from", std::string(200000, 'x'));
    temp.MakeFile("existing", "old contents");
    int toNew = 0;
    int toExisting = 0;
    {
        test::FileSizeLimit limit(65536);
        ASSERT_TRUE(limit.Applied);
        toNew = CopyFileReplacing(from, temp / "new");
        toExisting = CopyFileReplacing(from, temp / "existing");
    }
    EXPECT_EQ(toNew, EFBIG);
    EXPECT_EQ(toExisting, EFBIG);
    EXPECT_EQ(temp.ReadFile("existing"), "old contents");
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string> { "existing", "from" }));
}

TEST(LinkCopy, MakesTheSameLinkReplacingAFile)
{
    test::TempFolder temp;
    temp.MakeLink("link", "../somewhere/else");
    temp.MakeFile("to", "old");
    ASSERT_EQ(CopyLinkReplacing(temp / "link", temp / "to"), 0);
    EXPECT_TRUE(S_ISLNK(StatusOf(temp / "to").st_mode));
    char target[64] = {};
    ASSERT_GT(readlink((temp / "to").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "../somewhere/else");
    EXPECT_EQ(CopyLinkReplacing(temp / "to", temp / "to"), 0);
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string> { "link", "to" }));
}

TEST(FolderCreation, MakesAFolderAndAcceptsAnExistingOne)
{
    test::TempFolder temp;
    temp.MakeFile("file");
    EXPECT_EQ(CreateFolder(temp / "new"), 0);
    EXPECT_TRUE(S_ISDIR(StatusOf(temp / "new").st_mode));
    EXPECT_EQ(CreateFolder(temp / "new"), 0);
    EXPECT_EQ(CreateFolder(temp / "file"), EEXIST);
    EXPECT_EQ(CreateFolder(temp / "missing/new"), ENOENT);
}

} // namespace
} // namespace talvik
