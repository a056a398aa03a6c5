/*
 * Tests copying and folder creation that work through open folder descriptors. CopyFileAt copies
 * contents, permission bits and modification time. It never replaces or follows whatever has the
 * target name, returning EEXIST, and refuses anything but a regular file with EINVAL. A copy ended
 * by a size limit or a stop leaves nothing behind. CopyOpenFileAt copies from a descriptor and
 * CopyLinkAt copies a link's text. CreateFolder, OpenOrCreateFolderAt and CreateFolderPath accept
 * only real folders and never go through a link.
 */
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

// Uses lstat, so a link is described itself and not its target; the tests rely on this to see that
// a copy is a link.
struct stat StatusOf(const std::string& path)
{
    struct stat info { };
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The comparisons below expect the names in sorted order; a listing failure is recorded and gives
// an empty list.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(ListFolder(folder, FinalLink::Follow, entries));
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries)
        names.push_back(entry.Name);
    return names;
}

// Opens the folder, following a link at the end of the path; on failure the failure is recorded
// and the returned descriptor is not usable.
FileDescriptor Opened(const std::string& folder)
{
    FileDescriptor opened;
    EXPECT_FALSE(OpenFolder(folder, FinalLink::Follow, opened)) << folder;
    return opened;
}

// The buffer starts zeroed and readlink reads at most 255 bytes, so the text always ends with a
// zero, which readlink does not write.
std::string LinkTarget(const std::string& path)
{
    char target[256] = {};
    EXPECT_GT(readlink(path.c_str(), target, sizeof target - 1), 0) << path;
    return target;
}

class FileCopy : public testing::TestWithParam<std::size_t> { };

TEST_P(FileCopy, CopiesContentsPermissionBitsAndModificationTime)
{
    test::TempFolder temp;
    // Bytes cycle with period 251, so they never line up with 4096-byte blocks; i=0 gives a zero
    // byte, and i=2 gives 262 % 251 = 11.
    std::string contents(GetParam(), '\0');
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 131 % 251);
    const std::string from = temp.MakeFile("from", contents);
    ASSERT_EQ(chmod(from.c_str(), 0640), 0);
    // The first entry is the access time and the second the modification time; only the second is
    // checked, and its nanoseconds show sub-second precision is kept.
    const struct timespec times[2] = { { 1000000000, 5 }, { 1200000000, 123456789 } };
    ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

    const FileDescriptor folder = Opened(temp.Path());
    ASSERT_FALSE(CopyFileAt(folder.Get(), "from", folder.Get(), "to"));
    EXPECT_EQ(temp.ReadFile("to"), contents);
    const struct stat copy = StatusOf(temp / "to");
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string> { "from", "to" }));
}

// Sizes cover an empty file, one byte, one 4096-byte block, and over 3 MiB ending partway into a
// block.
INSTANTIATE_TEST_SUITE_P(Sizes, FileCopy, testing::Values(0, 1, 4096, 3 * 1024 * 1024 + 7));

// Whatever already has the target's name stays as it was: a file, a folder, a link to a file
// elsewhere, a link to nowhere (which must not be made to point at a new file).
TEST(FileCopyAt, NeverReplacesNorFollowsWhatIsThere)
{
    test::TempFolder temp;
    temp.MakeFile("from/file", "new");
    temp.MakeFile("to/file", "old");
    temp.MakeFile("to/folder/inside", "kept");
    temp.MakeFile("elsewhere/target", "outside");
    temp.MakeLink("to/link", temp / "elsewhere/target");
    // If the copy followed this link, it would create elsewhere/made-through-the-link, which is
    // checked below.
    temp.MakeLink("to/dangling", temp / "elsewhere/made-through-the-link");
    const FileDescriptor from = Opened(temp / "from");
    const FileDescriptor to = Opened(temp / "to");

    for (const char* name : { "file", "folder", "link", "dangling" })
        EXPECT_EQ(CopyFileAt(from.Get(), "file", to.Get(), name).value(), EEXIST) << name;
    EXPECT_EQ(temp.ReadFile("to/file"), "old");
    EXPECT_EQ(temp.ReadFile("to/folder/inside"), "kept");
    EXPECT_EQ(temp.ReadFile("elsewhere/target"), "outside");
    EXPECT_EQ(LinkTarget(temp / "to/link"), temp / "elsewhere/target");
    EXPECT_FALSE(temp.Exists("elsewhere/made-through-the-link"));
    EXPECT_EQ(Names(temp / "elsewhere"), std::vector<std::string> { "target" });
}

TEST(FileCopyAt, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    test::TempFolder temp;
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    temp.MakeFile("target", "t");
    temp.MakeLink("link", "target");
    temp.MakeFolder("folder");
    const FileDescriptor folder = Opened(temp.Path());
    // Neither the link nor the folder is followed or copied, and since none of a, b, c or d appear
    // in the listing below, no target was created.
    EXPECT_EQ(CopyFileAt(folder.Get(), "pipe", folder.Get(), "a").value(), EINVAL);
    EXPECT_EQ(CopyFileAt(folder.Get(), "link", folder.Get(), "b").value(), EINVAL);
    EXPECT_EQ(CopyFileAt(folder.Get(), "folder", folder.Get(), "c").value(), EINVAL);
    EXPECT_EQ(CopyFileAt(folder.Get(), "missing", folder.Get(), "d").value(), ENOENT);
    EXPECT_EQ(
        Names(temp.Path()), (std::vector<std::string> { "folder", "link", "pipe", "target" }));
}

// A copy cut short (here by a file size limit, as by a full disk) leaves no half file behind.
TEST(FileCopyAt, ACopyCutShortLeavesNoHalfFile)
{
    test::TempFolder temp;
    temp.MakeFile("from", std::string(200000, 'x'));
    const FileDescriptor folder = Opened(temp.Path());
    std::error_code error;
    {
        // The 65536-byte limit is well under the 200000-byte source, so the write fails partway.
        test::FileSizeLimit limit(65536);
        ASSERT_TRUE(limit.Applied);
        error = CopyFileAt(folder.Get(), "from", folder.Get(), "new");
    }
    EXPECT_EQ(error.value(), EFBIG);
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string> { "from" });
}

// A stop asked for before the next piece of a file ends its copy; the part written is removed.
TEST(FileCopyAt, AStopEndsTheCopyAndLeavesNoHalfFile)
{
    test::TempFolder temp;
    temp.MakeFile("from", std::string(200000, 'x'));
    temp.MakeFile("empty", "");
    const FileDescriptor folder = Opened(temp.Path());
    // The stop is already set, and even the empty file is expected to give ECANCELED, so a set
    // stop is honored before anything is copied.
    const ManualResetEvent stop(true);
    EXPECT_EQ(CopyFileAt(folder.Get(), "from", folder.Get(), "new", &stop).value(), ECANCELED);
    // This reuses the name "new" and gets ECANCELED rather than EEXIST, which shows the first
    // attempt left no "new".
    EXPECT_EQ(CopyFileAt(folder.Get(), "empty", folder.Get(), "new", &stop).value(), ECANCELED);
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string> { "empty", "from" }));
    EXPECT_EQ(temp.ReadFile("from"), std::string(200000, 'x'));

    const ManualResetEvent noStop;
    ASSERT_FALSE(CopyFileAt(folder.Get(), "from", folder.Get(), "new", &noStop));
    EXPECT_EQ(temp.ReadFile("new"), std::string(200000, 'x'));
}

TEST(FileCopyAt, CopiesAFileThatIsOpenAlready)
{
    test::TempFolder temp;
    const std::string from = temp.MakeFile("from", "open");
    const FileDescriptor source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    const FileDescriptor folder = Opened(temp.Path());
    ASSERT_FALSE(CopyOpenFileAt(source.Get(), folder.Get(), "to"));
    EXPECT_EQ(temp.ReadFile("to"), "open");
    EXPECT_EQ(CopyOpenFileAt(source.Get(), folder.Get(), "to").value(), EEXIST);
    // A folder descriptor as the source is refused with EINVAL.
    EXPECT_EQ(CopyOpenFileAt(folder.Get(), folder.Get(), "folder-copy").value(), EINVAL);
}

TEST(LinkCopyAt, MakesTheSameLinkAndNeverReplaces)
{
    test::TempFolder temp;
    // The relative target is copied as text and never resolved.
    temp.MakeLink("link", "../somewhere/else");
    temp.MakeFile("taken", "old");
    const FileDescriptor folder = Opened(temp.Path());
    ASSERT_FALSE(CopyLinkAt(folder.Get(), "link", folder.Get(), "copy"));
    EXPECT_TRUE(S_ISLNK(StatusOf(temp / "copy").st_mode));
    EXPECT_EQ(LinkTarget(temp / "copy"), "../somewhere/else");
    EXPECT_EQ(CopyLinkAt(folder.Get(), "link", folder.Get(), "taken").value(), EEXIST);
    EXPECT_EQ(temp.ReadFile("taken"), "old");
    // A source that is not a link is refused.
    EXPECT_EQ(CopyLinkAt(folder.Get(), "taken", folder.Get(), "other").value(), EINVAL);
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string> { "copy", "link", "taken" }));
}

TEST(FolderCreation, MakesAFolderAndAcceptsOnlyARealFolderFound)
{
    test::TempFolder temp;
    temp.MakeFile("file");
    temp.MakeFolder("elsewhere");
    temp.MakeLink("link", temp / "elsewhere");
    EXPECT_FALSE(CreateFolder(temp / "new"));
    EXPECT_TRUE(S_ISDIR(StatusOf(temp / "new").st_mode));
    // A folder that already exists counts as success, but a link to a folder below does not.
    EXPECT_FALSE(CreateFolder(temp / "new"));
    EXPECT_EQ(CreateFolder(temp / "file").value(), EEXIST);
    EXPECT_EQ(CreateFolder(temp / "link").value(), EEXIST);
    // Missing parents are not made.
    EXPECT_EQ(CreateFolder(temp / "missing/new").value(), ENOENT);
}

TEST(FolderCreation, OpensOrMakesAFolderInsideAnOpenOneNeverThroughALink)
{
    test::TempFolder temp;
    temp.MakeFile("top/file");
    temp.MakeFile("top/found/inside");
    temp.MakeFolder("elsewhere");
    temp.MakeLink("top/link", temp / "elsewhere");
    const FileDescriptor top = Opened(temp / "top");
    FileDescriptor folder;
    ASSERT_FALSE(OpenOrCreateFolderAt(top.Get(), "new", folder));
    EXPECT_TRUE(folder.Valid());
    EXPECT_TRUE(S_ISDIR(StatusOf(temp / "top/new").st_mode));
    ASSERT_FALSE(OpenOrCreateFolderAt(top.Get(), "found", folder));
    EXPECT_EQ(faccessat(folder.Get(), "inside", F_OK, 0), 0);
    // The name is not followed as a link, and since elsewhere stays empty, nothing was made
    // through it.
    EXPECT_EQ(OpenOrCreateFolderAt(top.Get(), "link", folder).value(), ELOOP);
    EXPECT_EQ(OpenOrCreateFolderAt(top.Get(), "file", folder).value(), EEXIST);
    EXPECT_TRUE(Names(temp / "elsewhere").empty());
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
    // An empty Relative stays empty rather than becoming temp's own path, and is expected to give
    // ENOENT.
    const std::string path = GetParam().Relative.empty() ? "" : temp / GetParam().Relative;
    EXPECT_EQ(CreateFolderPath(path).value(), GetParam().Expected);
    if (GetParam().Expected == 0) {
        EXPECT_TRUE(S_ISDIR(StatusOf(path).st_mode));
    }
}

// These cover a trailing slash, a new path below an existing folder, a file used as a folder
// (ENOTDIR) and an existing file name (EEXIST).
INSTANTIATE_TEST_SUITE_P(Paths, FolderPathCreation,
    testing::Values(FolderPathCase { "a", 0 }, FolderPathCase { "a/b/c/", 0 },
        FolderPathCase { "exists", 0 }, FolderPathCase { "exists/x/y", 0 },
        FolderPathCase { "file", EEXIST }, FolderPathCase { "file/x", ENOTDIR },
        FolderPathCase { "", ENOENT }));

} // namespace
} // namespace talvik
