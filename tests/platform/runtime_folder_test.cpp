/*
 * Tests how a private runtime folder is provided when XDG_RUNTIME_DIR is unset or empty. A folder
 * under the cache home is made, or reused only when it is a real folder owned by the user; it is
 * then set to mode 0700 and named in XDG_RUNTIME_DIR. Each test sets its variables through
 * EnvironmentVariable guards. PrivateRuntimeFolder gives the path, using an absolute
 * XDG_CACHE_HOME or else HOME/.cache. A set, non-empty XDG_RUNTIME_DIR is left alone, and nothing
 * is made.
 */
#include "platform/RuntimeFolder.h"
#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {
namespace {

// Owner and group given to the folder in the other-user case, which needs root.
constexpr uid_t OtherUser = 65534;

// What stands at the runtime folder's place before the start.
enum class Before { Nothing, OwnPrivate, OwnOpen, OwnReadOnly, File, LinkToOwn, OthersFolder };

// Error is the errno that ProvideRuntimeFolder must return for this case.
struct Case {
    const char* Name;
    Before Found;
    int Error; // 0: the folder is used
};

// Folders of ours are used whatever their mode and end at 0700. A file and a link give ENOTDIR,
// the link because it is not followed. Another user's folder gives EPERM.
const Case Cases[] = {
    { "made when missing", Before::Nothing, 0 },
    { "ours already", Before::OwnPrivate, 0 },
    { "ours, closed to others", Before::OwnOpen, 0 },
    { "ours, opened to ourselves", Before::OwnReadOnly, 0 },
    { "a file", Before::File, ENOTDIR },
    { "a link to a folder of ours", Before::LinkToOwn, ENOTDIR },
    { "another user's", Before::OthersFolder, EPERM },
};

class RuntimeFolderCase : public testing::TestWithParam<Case> {
protected:
    // Builds what stands at the path. A fatal assertion here returns only from Arrange, so the
    // test checks HasFatalFailure afterwards.
    void Arrange(Before found, const std::string& path)
    {
        Home.MakeFolder("cache/talvik");
        switch (found) {
        case Before::Nothing:
            break;
        case Before::OwnPrivate:
        case Before::OwnOpen:
        case Before::OwnReadOnly:
        case Before::OthersFolder:
            Home.MakeFolder("cache/talvik/runtime");
            // 0500 leaves the owner without write permission, yet the folder is still used and
            // ends at 0700.
            ASSERT_EQ(chmod(path.c_str(),
                          found == Before::OwnOpen           ? 0755
                              : found == Before::OwnReadOnly ? 0500
                                                             : 0700),
                0);
            if (found == Before::OthersFolder) {
                ASSERT_EQ(chown(path.c_str(), OtherUser, OtherUser), 0);
            }
            break;
        case Before::File:
            Home.MakeFile("cache/talvik/runtime");
            break;
        case Before::LinkToOwn:
            Home.MakeFolder("elsewhere");
            ASSERT_EQ(chmod((Home / "elsewhere").c_str(), 0755), 0);
            // The link's target is ours and has mode 0755, so the later check can show it was
            // neither used nor changed.
            ASSERT_EQ(symlink((Home / "elsewhere").c_str(), path.c_str()), 0);
            break;
        }
    }

    test::TempFolder Home;
};

TEST_P(RuntimeFolderCase, IsUsedOnlyWhenItIsTheUsersOwnPrivateFolder)
{
    const Case& which = GetParam();
    if (which.Found == Before::OthersFolder && geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const test::EnvironmentVariable cache("XDG_CACHE_HOME", (Home / "cache").c_str());
    // A null value unsets the variable for this test, so ProvideRuntimeFolder has to supply its
    // own folder.
    const test::EnvironmentVariable runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string path = Home / "cache/talvik/runtime";
    // The path must already be the one under the given cache home before anything is arranged.
    ASSERT_EQ(PrivateRuntimeFolder(), path);
    Arrange(which.Found, path);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(ProvideRuntimeFolder().value(), which.Error);
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    struct stat status { };
    // lstat shows a link at that place as itself. Something must stand there in every case, since
    // even a failing case removes nothing.
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    if (which.Error == 0) {
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(std::string(named), path);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_uid, geteuid());
        // Masking with 07777 keeps the setuid, setgid and sticky bits too, so any of those would
        // fail the check.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
    } else {
        // On failure the variable stays unset.
        EXPECT_EQ(named, nullptr);
    }
    // Nothing is changed that is not the user's own.
    if (which.Found == Before::OthersFolder) {
        EXPECT_EQ(status.st_uid, OtherUser);
    }
    if (which.Found == Before::LinkToOwn) {
        ASSERT_EQ(stat((Home / "elsewhere").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0755u);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, RuntimeFolderCase, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<Case>& place) {
        // gtest test names allow only letters, digits and underscores, so every other byte becomes
        // '_'.
        std::string name;
        for (const char* c = place.param.Name; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(RuntimeFolder, ASessionsOwnFolderIsLeftAsItIs)
{
    test::TempFolder home;
    const test::EnvironmentVariable cache("XDG_CACHE_HOME", (home / "cache").c_str());
    const test::EnvironmentVariable runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    // With a runtime folder already named, nothing is made under the cache home, not even the
    // cache folder.
    EXPECT_FALSE(ProvideRuntimeFolder());
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), "/run/user/4242");
    EXPECT_FALSE(home.Exists("cache"));
}

TEST(RuntimeFolder, AnEmptyNameCountsAsNone)
{
    test::TempFolder home;
    const test::EnvironmentVariable cache("XDG_CACHE_HOME", (home / "cache").c_str());
    const test::EnvironmentVariable runtime("XDG_RUNTIME_DIR", "");
    EXPECT_FALSE(ProvideRuntimeFolder());
    // An empty value is replaced just as an unset one is.
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), home / "cache/talvik/runtime");
}

TEST(RuntimeFolder, WithoutACacheVariableItIsInTheHomeFolder)
{
    test::TempFolder home;
    const test::EnvironmentVariable homeFolder("HOME", home.Path().c_str());
    // With XDG_CACHE_HOME unset, the .cache folder under HOME is used.
    const test::EnvironmentVariable cache("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(PrivateRuntimeFolder(), home / ".cache/talvik/runtime");
    // A relative one is ignored, as the base-folder rules ask.
    const test::EnvironmentVariable relative("XDG_CACHE_HOME", "cache");
    EXPECT_EQ(PrivateRuntimeFolder(), home / ".cache/talvik/runtime");
}

} // namespace
} // namespace talvik
