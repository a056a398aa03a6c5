/*
 * Tests where the configuration file and the key folder are placed, and how loads and saves behave
 * there. A table of PlaceCase rows drives ChooseConfigLocation through mixes of executable folder,
 * writability, an existing file and a user folder. Separate tests cover UserConfigFolder's reading
 * of XDG_CONFIG_HOME and HOME, ConfigLocation::Default for the running test program,
 * IsWritableFolder, and a save and load through a chosen place. The tests that change the working
 * folder switch back right after the calls under test, before checking the results.
 */
#include "app/ConfigFile.h"
#include "app/ConfigLocation.h"
#include "platform/FolderAccess.h"
#include "support/EnvironmentVariable.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace talvik {
namespace {

using test::EnvironmentVariable;
using test::TempFolder;

// One row of the placement table: the four inputs ChooseConfigLocation takes, then the FilePath
// and MakeFolderOnSave it must return. Name also becomes the generated test's name.
struct PlaceCase {
    std::string Name;
    std::string ExecutableFolder;
    bool Writable;
    bool ConfigThere;
    std::string UserFolder;
    std::string FilePath; // what is chosen
    bool MakeFolderOnSave;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const PlaceCase& value, std::ostream* out)
{
    *out << value.Name;
}

class ChooseConfigLocationTest : public ::testing::TestWithParam<PlaceCase> { };

// Each row calls ChooseConfigLocation once and checks all three outputs of the result.
TEST_P(ChooseConfigLocationTest, PicksTheFileAndTheKeyFolder)
{
    const PlaceCase& c = GetParam();
    const ConfigLocation chosen
        = ChooseConfigLocation(c.ExecutableFolder, c.Writable, c.ConfigThere, c.UserFolder);
    EXPECT_EQ(chosen.FilePath, c.FilePath);
    EXPECT_EQ(chosen.MakeFolderOnSave, c.MakeFolderOnSave);
    // The key always stays in the user's own folder, wherever cfg.ini is.
    EXPECT_EQ(chosen.KeyFolder, c.UserFolder);
}

const std::string User = "/home/u/.config/talvik";

// The rows pin these rules down. A non-empty executable folder that is writable or already holds
// cfg.ini wins, so "/media/stick/talvik" gives "/media/stick/talvik/cfg.ini". Otherwise the user
// folder is used and must be made on save. An empty executable folder always falls back to the
// user folder, and with no user folder either, FilePath is empty. "/" gives "/cfg.ini", with no
// doubled slash.
INSTANTIATE_TEST_SUITE_P(Places, ChooseConfigLocationTest,
    ::testing::Values(PlaceCase { "CarriedAroundWithItsFile", "/media/stick/talvik", true, true,
                          User, "/media/stick/talvik/cfg.ini", false },
        PlaceCase { "CarriedAroundBeforeTheFirstSave", "/media/stick/talvik", true, false, User,
            "/media/stick/talvik/cfg.ini", false },
        PlaceCase {
            "InstalledWithoutAFile", "/usr/bin", false, false, User, User + "/cfg.ini", true },
        PlaceCase { "InstalledWithAFileBesideIt", "/usr/bin", false, true, User, "/usr/bin/cfg.ini",
            false },
        PlaceCase { "ExecutableInTheRoot", "/", true, false, User, "/cfg.ini", false },
        PlaceCase { "ExecutablePathUnknown", "", false, false, User, User + "/cfg.ini", true },
        PlaceCase { "ExecutablePathUnknownWhateverElseIsSaid", "", true, true, User,
            User + "/cfg.ini", true },
        PlaceCase { "InstalledAndNoHome", "/usr/bin", false, false, "", "", false },
        PlaceCase { "NothingKnown", "", false, false, "", "", false },
        PlaceCase { "NoHomeIsNoMatterWhenWritable", "/opt/talvik", true, false, "",
            "/opt/talvik/cfg.ini", false }),
    [](const ::testing::TestParamInfo<PlaceCase>& paramInfo) { return paramInfo.param.Name; });

TEST(UserConfigFolder, FollowsXdgThenHome)
{
    {
        EnvironmentVariable xdg("XDG_CONFIG_HOME", "/x/config");
        EnvironmentVariable home("HOME", "/h");
        EXPECT_EQ(UserConfigFolder(), "/x/config/talvik");
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, so HOME decides: "/h" gives "/h/.config/talvik".
        EnvironmentVariable xdg("XDG_CONFIG_HOME", "relative");
        EnvironmentVariable home("HOME", "/h");
        EXPECT_EQ(UserConfigFolder(), "/h/.config/talvik");
    }
    {
        // With both variables unset, the folder must still be absolute and end in the usual
        // suffix.
        EnvironmentVariable xdg("XDG_CONFIG_HOME", nullptr);
        EnvironmentVariable home("HOME", nullptr);
        const std::string folder = UserConfigFolder();
        EXPECT_TRUE(folder.starts_with("/")) << folder;
        EXPECT_TRUE(folder.ends_with("/.config/talvik")) << folder;
    }
}

// The test program's own folder (the build folder) can be written, so its cfg.ini is beside it,
// wherever the test runs from.
TEST(ConfigLocation, RunningProgramUsesTheFileBesideItsWritableFolder)
{
    TempFolder temp;
    EnvironmentVariable xdg("XDG_CONFIG_HOME", (temp / "config").c_str());
    // On Linux this link names the running test binary, so its folder is where Default must look.
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    // Everything before the last slash, e.g. "/build/tests/run" gives "/build/tests".
    const std::string folder = executable.substr(0, executable.rfind('/'));
    ASSERT_TRUE(IsWritableFolder(folder));

    const ConfigLocation place = ConfigLocation::Default();
    EXPECT_EQ(place.FilePath, folder + "/cfg.ini");
    EXPECT_EQ(place.KeyFolder, temp / "config/talvik");
    EXPECT_FALSE(place.MakeFolderOnSave);

    // Moving into another working folder must not change the chosen path, so Default must not
    // depend on the working folder.
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    EXPECT_EQ(ConfigLocation::Default().FilePath, place.FilePath);
    std::filesystem::current_path(old);
}

TEST(IsWritableFolder, OnlyFoldersCount)
{
    TempFolder temp;
    EXPECT_TRUE(IsWritableFolder(temp.Path()));
    // A symbolic link to a folder counts as the folder itself.
    EXPECT_TRUE(IsWritableFolder(temp.MakeLink("link", temp.Path())));
    EXPECT_FALSE(IsWritableFolder(temp.MakeFile("file")));
    EXPECT_FALSE(IsWritableFolder(temp / "missing"));
    EXPECT_FALSE(IsWritableFolder(""));
    // An existing folder that cannot be written is refused too.
    EXPECT_FALSE(IsWritableFolder("/proc/self"));
}

TEST(ConfigLocation, FirstSaveInTheUsersFolderMakesItForTheUserOnly)
{
    TempFolder temp;
    const std::string userFolder = temp / "home/.config/talvik";
    // Not writable and no file beside it, so the user folder is chosen and MakeFolderOnSave is
    // true.
    const ConfigLocation place = ChooseConfigLocation("/usr/bin", false, false, userFolder);

    const Result<void> saved = SaveConfig(place, { "app-id", "the-key", "", "", "" });
    ASSERT_RESULT(saved);
    struct stat status { };
    // Every folder level the save creates, not only the last one, must get owner-only access.
    for (const std::string& folder : { temp / "home", temp / "home/.config", userFolder }) {
        ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
    }
    const ConfigValues loaded = LoadConfig(place);
    EXPECT_EQ(loaded.AppId, "app-id");
    EXPECT_EQ(loaded.AppKey, "the-key");
    // The key must not appear in the clear in the saved file.
    EXPECT_EQ(temp.ReadFile("home/.config/talvik/cfg.ini").find("the-key"), std::string::npos);
}

TEST(ConfigLocation, NoPlaceGivesDefaultsAndASaveThatSaysWhy)
{
    // Both folders are empty, so the location has an empty FilePath.
    const ConfigLocation nowhere = ChooseConfigLocation("", false, false, "");
    // A bare cfg.ini in the working folder is never used instead.
    TempFolder temp;
    temp.MakeFile("cfg.ini", "[API]\r\nID=from-the-working-folder\r\n");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    const ConfigValues loaded = LoadConfig(nowhere);
    const Result<void> saved = SaveConfig(nowhere, { "", "", "", "3", "" });
    std::filesystem::current_path(old);

    EXPECT_EQ(loaded.AppId, "");
    // The load falls back to the built-in default name template.
    EXPECT_EQ(loaded.NameTemplate, "{翻}_{原}");
    EXPECT_FALSE(saved);
    // The failed save must say why, with the expected phrase in its error text.
    EXPECT_NE(saved.Error().find("配置文件"), std::string::npos) << saved.Error();
    EXPECT_EQ(temp.ReadFile("cfg.ini"), "[API]\r\nID=from-the-working-folder\r\n");
}

} // namespace
} // namespace talvik
