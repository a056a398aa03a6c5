/*
 * Tests opening folders without being led outside a known top folder by links or by steps up, and
 * tests querying an entry's kind and identity. OpenFolder opens a path, OpenFolderAt opens a name
 * inside an open folder, and OpenFolderBelow opens a relative path under one; each fills a
 * FileDescriptor and returns an error_code. QueryOpenEntry and QueryEntryAt fill an EntryInfo,
 * whose Identity is compared with the device and inode from stat. FolderChainIdentities gives the
 * identities from a folder up to the root.
 */
#include "platform/EntryQuery.h"
#include "platform/FolderOpening.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

// Device and inode from stat, which follows links. An opened folder's identity must match this
// reference.
EntryIdentity IdentityOfPath(const std::string& path)
{
    struct stat info { };
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino) };
}

// One relative path tried below the top folder: a test name, the path, and the errno it must give.
struct BelowCase {
    const char* Name;
    std::string Relative;
    int Expected; // 0: opens the folder "top/<Relative>"
};

class FolderBelow : public testing::TestWithParam<BelowCase> { };

// Whatever a path names, the folder reached lies inside the top folder: links on the way and steps
// up are refused.
TEST_P(FolderBelow, IsReachedOnlyThroughRealFoldersInside)
{
    test::TempFolder temp;
    temp.MakeFile("top/a/b/marker");
    temp.MakeFile("top/file");
    temp.MakeFile("elsewhere/outside");
    // The link called "link" leads outside by an absolute path, and "relative-link" leads to b, a
    // real folder inside. Both are refused, as the cases LinkOut and LinkInside show.
    temp.MakeLink("top/a/link", temp / "elsewhere");
    temp.MakeLink("top/a/relative-link", "b");
    FileDescriptor top;
    ASSERT_FALSE(OpenFolder(temp / "top", FinalLink::Refuse, top));
    FileDescriptor folder;
    const std::error_code error = OpenFolderBelow(top.Get(), GetParam().Relative, folder);
    // value() is 0 when there is no error, so success and each errno are checked in the same way.
    EXPECT_EQ(error.value(), GetParam().Expected);
    if (GetParam().Expected == 0) {
        EntryInfo info;
        ASSERT_FALSE(QueryOpenEntry(folder.Get(), info));
        // The opened folder's identity must equal that of the path it names, which shows the right
        // folder was reached.
        EXPECT_EQ(info.Identity, IdentityOfPath(temp / ("top/" + GetParam().Relative)));
    } else {
        // A failed open leaves the output descriptor empty.
        EXPECT_FALSE(folder.Valid());
    }
}

// Steps such as '.' and '..', empty parts, and slashes at either end give EINVAL even where they
// would stay inside, as "a/.." does; links give ELOOP. "a/link/x" fails at the link, before
// reaching x.
INSTANTIATE_TEST_SUITE_P(Paths, FolderBelow,
    testing::Values(BelowCase { "Top", "", 0 }, BelowCase { "One", "a", 0 },
        BelowCase { "Two", "a/b", 0 }, BelowCase { "Missing", "a/missing", ENOENT },
        BelowCase { "AFile", "file", ENOTDIR }, BelowCase { "LinkOut", "a/link", ELOOP },
        BelowCase { "ThroughLinkOut", "a/link/x", ELOOP },
        BelowCase { "LinkInside", "a/relative-link", ELOOP }, BelowCase { "Up", "a/..", EINVAL },
        BelowCase { "UpAndOut", "../elsewhere", EINVAL }, BelowCase { "Dot", "a/./b", EINVAL },
        BelowCase { "Empty", "a//b", EINVAL }, BelowCase { "Leading", "/a", EINVAL },
        BelowCase { "Trailing", "a/", EINVAL }),
    [](const testing::TestParamInfo<BelowCase>& paramInfo) {
        // The case names become gtest test names, so they hold only letters and digits.
        return std::string(paramInfo.param.Name);
    });

TEST(FolderOpening, APickedFolderMayBeALinkAFoundOneNever)
{
    test::TempFolder temp;
    temp.MakeFolder("real");
    const std::string link = temp.MakeLink("link", temp / "real");
    FileDescriptor folder;
    EXPECT_FALSE(OpenFolder(link, FinalLink::Follow, folder));
    // Refuse fails with ELOOP on the same link that Follow opens.
    EXPECT_EQ(OpenFolder(link, FinalLink::Refuse, folder).value(), ELOOP);
    FileDescriptor top;
    ASSERT_FALSE(OpenFolder(temp.Path(), FinalLink::Refuse, top));
    // OpenFolderAt takes no FinalLink, and a name that is a link is refused with ELOOP.
    EXPECT_EQ(OpenFolderAt(top.Get(), "link", folder).value(), ELOOP);
    EXPECT_FALSE(OpenFolderAt(top.Get(), "real", folder));
}

TEST(EntryQuery, TellsALinkFromWhatItLeadsTo)
{
    test::TempFolder temp;
    temp.MakeFolder("real");
    temp.MakeLink("link", temp / "real");
    FileDescriptor top;
    ASSERT_FALSE(OpenFolder(temp.Path(), FinalLink::Refuse, top));
    EntryInfo itself;
    EntryInfo target;
    ASSERT_FALSE(QueryEntryAt(top.Get(), "link", FinalLink::Refuse, itself));
    ASSERT_FALSE(QueryEntryAt(top.Get(), "link", FinalLink::Follow, target));
    EXPECT_EQ(itself.Kind, EntryKind::Link);
    EXPECT_EQ(target.Kind, EntryKind::Folder);
    EXPECT_EQ(target.Identity, IdentityOfPath(temp / "real"));
    // The link is an entry of its own, so its identity differs from that of the folder it leads
    // to.
    EXPECT_NE(itself.Identity, target.Identity);
    EXPECT_EQ(QueryEntryAt(top.Get(), "missing", FinalLink::Refuse, itself).value(), ENOENT);
}

TEST(EntryQuery, AFolderChainGoesUpToTheRoot)
{
    test::TempFolder temp;
    const std::string deep = temp.MakeFolder("a/b");
    FileDescriptor folder;
    ASSERT_FALSE(OpenFolder(deep, FinalLink::Refuse, folder));
    std::vector<EntryIdentity> chain;
    ASSERT_FALSE(FolderChainIdentities(folder.Get(), chain));
    // At least four entries: deep, a, the temporary folder and the root, since the temporary
    // folder may lie at any depth.
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain[0], IdentityOfPath(deep));
    EXPECT_EQ(chain[1], IdentityOfPath(temp / "a"));
    EXPECT_EQ(chain[2], IdentityOfPath(temp.Path()));
    EXPECT_EQ(chain.back(), IdentityOfPath("/"));
    // The root appears exactly once, at the end, so the chain stops there and does not repeat the
    // root, whose parent is itself.
    EXPECT_EQ(std::count(chain.begin(), chain.end(), IdentityOfPath("/")), 1);
}

} // namespace
} // namespace talvik
