/*
 * Stress and failure tests for the lock that SaveConfig takes around a configuration file. Forked
 * children each rewrite their own entry of one shared file, some of them through a symbolic link,
 * after a pipe releases them all at once. After every save each child checks that its own value
 * survived, and it reports the outcome through its exit status. Other tests check that the lock
 * sits beside the link target, and that a lock name taken by a folder or a planted link, or a
 * folder without write access, makes the save fail. In those failures the error must name the lock
 * path and the system reason, and the file must stay unchanged.
 */
#include "app/ConfigFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FileErrorText.h"
#include "platform/WriteAll.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using test::TempFolder;

// One program saving one entry of its own, again and again, through the file's own path or
// through a symbolic link to it.
struct Writer {
    const char* Name;
    // Member pointer to the one ConfigValues field this writer sets; every other field keeps its
    // default in each of its saves.
    std::string ConfigValues::*Field;
    bool ThroughLink;
};

// Two writers go through the link and two go directly, so the lock must serialize saves by the
// file actually written, whichever path leads to it.
constexpr Writer Writers[] = {
    { "ID", &ConfigValues::AppId, true },
    { "SAVE", &ConfigValues::NameTemplate, false },
    { "FROM", &ConfigValues::FromText, true },
    { "TO", &ConfigValues::ToText, false },
};

// Each child saves 150 times, so the final file must hold "150" in each writer's entry.
constexpr int Rounds = 150;

// Both ends of a pipe, each closed when it goes.
struct Pipe {
    FileDescriptor ReadEnd;
    FileDescriptor WriteEnd;
};

// pipe fills ends[0] with the read end and ends[1] with the write end. Wrapping both right away
// means every return path closes them.
std::optional<Pipe> OpenPipe()
{
    int ends[2];
    if (pipe(ends) != 0)
        return std::nullopt;
    return Pipe { FileDescriptor(ends[0]), FileDescriptor(ends[1]) };
}

// Used as the child's exit status, so the parent can tell a failed save from a lost value.
enum ChildOutcome { AllKept = 0, SaveFailed = 1, ValueLost = 2 };

// Saves the values 1..Rounds of the writer's entry; after each save its own value must still be
// in the file, since no one else writes that entry.
int SaveOwnEntryRepeatedly(const ConfigLocation& place, const Writer& writer)
{
    for (int round = 1; round <= Rounds; ++round) {
        ConfigValues values;
        values.*writer.Field = std::to_string(round);
        // A failed save ends this child at once with SaveFailed.
        if (!SaveConfig(place, values))
            return SaveFailed;
        // A mismatch means another writer replaced the file with a copy read before this save,
        // dropping this round's value.
        if (LoadConfig(place).*writer.Field != std::to_string(round))
            return ValueLost;
    }
    return AllKept;
}

TEST(ConfigSaveLock, ProgramsSavingAtOnceKeepEveryValue)
{
    TempFolder temp;
    const ConfigLocation direct { temp / "portable/cfg.ini", temp / "keys" };
    // The relative target resolves inside temp. The "portable" folder does not exist yet and
    // cfg.ini is never made beforehand, so the first save has to create the file.
    const ConfigLocation linked { temp.MakeLink("cfg.ini", "portable/cfg.ini"), temp / "keys" };
    temp.MakeFolder("portable");
    std::optional<Pipe> startSignal = OpenPipe();
    ASSERT_TRUE(startSignal);

    std::vector<pid_t> children;
    for (const Writer& writer : Writers) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every child waits until all are there, then they save at the same moment.
            startSignal->WriteEnd = FileDescriptor();
            char ignored;
            // Nothing is ever written, so read blocks until every write end is closed and then
            // returns 0.
            while (read(startSignal->ReadEnd.Get(), &ignored, 1) > 0) { }
            // _exit ends the child with the ChildOutcome as its status, without running the test
            // framework's exit handling copied from the parent.
            _exit(SaveOwnEntryRepeatedly(writer.ThroughLink ? linked : direct, writer));
        }
        children.push_back(child);
    }
    // The children see the end of the pipe and start.
    startSignal.reset();

    // Children were pushed in Writers order, so index i names the right writer in messages.
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        // Waiting on each child in turn reaps all of them even if one of them finishes early.
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        ASSERT_TRUE(WIFEXITED(status)) << Writers[i].Name;
        EXPECT_EQ(WEXITSTATUS(status), AllKept)
            << Writers[i].Name
            << (WEXITSTATUS(status) == ValueLost ? ": a value was lost" : ": a save failed");
    }
    // Read through the direct path after all the children have exited: every entry must hold the
    // last round's value.
    const ConfigValues final = LoadConfig(direct);
    for (const Writer& writer : Writers)
        EXPECT_EQ(final.*writer.Field, std::to_string(Rounds)) << writer.Name;
}

TEST(ConfigSaveLock, LockFileIsBesideTheFileActuallyWritten)
{
    TempFolder temp;
    temp.MakeFile("dotfiles/talvik.ini", "[API]\r\nID=old\r\n");
    // The link's relative target reaches the real file in a sibling folder.
    const ConfigLocation place { temp.MakeLink("app/cfg.ini", "../dotfiles/talvik.ini"),
        temp / "keys" };

    const Result<void> saved = SaveConfig(place, { "new", "", "", "", "" });
    ASSERT_RESULT(saved);

    // The lock must be named after the resolved target, so writers using different paths to one
    // file meet on one lock.
    EXPECT_TRUE(temp.Exists("dotfiles/talvik.ini.lock"));
    EXPECT_FALSE(temp.Exists("app/cfg.ini.lock"));
    struct stat status { };
    ASSERT_EQ(lstat((temp / "app/cfg.ini").c_str(), &status), 0);
    // The save must rewrite the target, not replace the link with a regular file.
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(temp.ReadFile("dotfiles/talvik.ini"), "[API]\r\nID=new\r\n");
}

struct UnusableLock {
    std::string Name;
    // Make prepares the lock name inside temp; Reason is the errno whose text the error must
    // contain.
    void (*Make)(const TempFolder& temp);
    int Reason;
};

void PrintTo(const UnusableLock& value, std::ostream* out)
{
    *out << value.Name;
}

class UnusableLockTest : public ::testing::TestWithParam<UnusableLock> { };

TEST_P(UnusableLockTest, SaveFailsNamingTheLockAndWhy)
{
    TempFolder temp;
    const std::string before = "[API]\r\nID=old\r\n";
    temp.MakeFile("cfg.ini", before);
    // Runs after cfg.ini exists, so only the lock name is spoiled.
    GetParam().Make(temp);

    const Result<void> saved
        = SaveConfig({ temp / "cfg.ini", temp / "keys" }, { "new", "", "", "", "" });
    EXPECT_FALSE(saved);
    const std::string& error = saved.Error();
    // The error must name the full lock path, not only the configuration file.
    EXPECT_NE(error.find(temp / "cfg.ini.lock"), std::string::npos) << error;
    // The error must hold the same reason text that ErrorReason gives for this errno.
    EXPECT_NE(
        error.find(talvik::ErrorReason(talvik::SystemError(GetParam().Reason))), std::string::npos)
        << error;
    // A failed lock must leave the existing file byte for byte as it was.
    EXPECT_EQ(temp.ReadFile("cfg.ini"), before);
    // Whatever a planted link points at is never made.
    EXPECT_FALSE(temp.Exists("elsewhere/planted"));
}

INSTANTIATE_TEST_SUITE_P(Locks, UnusableLockTest,
    ::testing::Values(UnusableLock { "NameTakenByAFolder",
                          [](const TempFolder& temp) { temp.MakeFolder("cfg.ini.lock"); }, EISDIR },
        UnusableLock { "LinkPlantedAtTheName",
            [](const TempFolder& temp) {
                temp.MakeFolder("elsewhere");
                // The link points into an existing folder at a name that does not exist, and the
                // save must fail with ELOOP rather than create that name.
                temp.MakeLink("cfg.ini.lock", temp / "elsewhere/planted");
            },
            ELOOP }),
    [](const ::testing::TestParamInfo<UnusableLock>& paramInfo) { return paramInfo.param.Name; });

struct SaveOutcome {
    bool Saved = false;
    std::string Error;
};

// Saves as a user who may read the folder but not write in it: as root, in a child process
// whose file-system user is nobody's; otherwise here, with the folder's write bits taken away.
SaveOutcome SaveWithoutWriteAccess(
    const std::string& folder, const ConfigLocation& place, const ConfigValues& values)
{
    SaveOutcome outcome;
    // Without root, clearing the folder's write bits is enough to refuse creating the lock.
    if (geteuid() != 0) {
        EXPECT_EQ(chmod(folder.c_str(), 0555), 0);
        const Result<void> saved = SaveConfig(place, values);
        outcome.Saved = saved.Ok();
        outcome.Error = saved.Error();
        // Write access is restored so the folder's contents can be removed afterwards.
        EXPECT_EQ(chmod(folder.c_str(), 0755), 0);
        return outcome;
    }
    // As root, permission bits would not stop the save, so a child moves its file-system ids off
    // root before saving.
    std::optional<Pipe> channel = OpenPipe();
    if (!channel)
        return { false, "no pipe" };
    const pid_t child = fork();
    if (child == 0) {
        // The child keeps only the write end, and the parent keeps only the read end.
        channel->ReadEnd = FileDescriptor();
        constexpr unsigned Nobody = 65534;
        setfsgid(Nobody);
        setfsuid(Nobody);
        const Result<void> saved = SaveConfig(place, values);
        // The report is "1" or "0" for the outcome, followed by the error text, which may be
        // empty.
        const std::string report = (saved ? "1" : "0") + saved.Error();
        const bool sent = !WriteAll(channel->WriteEnd.Get(), report);
        _exit(sent ? 0 : 1);
    }
    channel->WriteEnd = FileDescriptor();
    std::string report;
    char buffer[512];
    // The parent reads until end of file, which comes once the child's write end closes when it
    // exits.
    for (ssize_t count; (count = read(channel->ReadEnd.Get(), buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(count));
    channel.reset();
    waitpid(child, nullptr, 0);
    // An empty report means the child died or failed to write; this counts as a failure with its
    // own message.
    if (report.empty())
        return { false, "no report from the child" };
    return { report[0] == '1', report.substr(1) };
}

TEST(ConfigSaveLock, FolderWithoutWriteAccessFailsNamingTheLock)
{
    TempFolder temp;
    // The temp folder gets 0755 so a non-root user can still reach the files inside it.
    ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
    const std::string folder = temp.MakeFolder("portable");
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const std::string before = "[API]\r\nID=old\r\n";
    temp.MakeFile("portable/cfg.ini", before);
    // The file itself is open for everyone to write, so only creating the lock in the read-only
    // folder can be refused.
    ASSERT_EQ(chmod((temp / "portable/cfg.ini").c_str(), 0666), 0);

    const SaveOutcome outcome = SaveWithoutWriteAccess(
        folder, { temp / "portable/cfg.ini", temp / "keys" }, { "new", "", "", "", "" });

    EXPECT_FALSE(outcome.Saved);
    EXPECT_NE(outcome.Error.find(temp / "portable/cfg.ini.lock"), std::string::npos)
        << outcome.Error;
    EXPECT_NE(
        outcome.Error.find(talvik::ErrorReason(talvik::SystemError(EACCES))), std::string::npos)
        << outcome.Error;
    EXPECT_EQ(temp.ReadFile("portable/cfg.ini"), before);
    // The refused save must not leave a lock file behind either.
    EXPECT_FALSE(temp.Exists("portable/cfg.ini.lock"));
}

} // namespace
} // namespace talvik
