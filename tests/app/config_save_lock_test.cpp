#include "app/ConfigFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using test::TempFolder;

// One program saving one entry of its own, again and again.
struct Writer {
    const char* Name;
    std::string ConfigValues::*Field;
};

constexpr Writer Writers[] = {
    { "ID", &ConfigValues::AppId },
    { "SAVE", &ConfigValues::NameTemplate },
    { "FROM", &ConfigValues::FromText },
    { "TO", &ConfigValues::ToText },
};

constexpr int Rounds = 150;

enum ChildOutcome { AllKept = 0, SaveFailed = 1, ValueLost = 2 };

// Saves the values 1..Rounds of the writer's entry; after each save its own value must still be
// in the file, since no one else writes that entry.
int SaveOwnEntryRepeatedly(const ConfigLocation& place, const Writer& writer)
{
    for (int round = 1; round <= Rounds; ++round) {
        ConfigValues values;
        values.*writer.Field = std::to_string(round);
        std::string error;
        if (!SaveConfig(place, values, error))
            return SaveFailed;
        if (LoadConfig(place).*writer.Field != std::to_string(round))
            return ValueLost;
    }
    return AllKept;
}

TEST(ConfigSaveLock, ProgramsSavingAtOnceKeepEveryValue)
{
    TempFolder temp;
    const ConfigLocation place { temp / "cfg.ini", temp / "keys" };
    int startSignal[2];
    ASSERT_EQ(pipe(startSignal), 0);

    std::vector<pid_t> children;
    for (const Writer& writer : Writers) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every child waits until all are there, then they save at the same moment.
            close(startSignal[1]);
            char ignored;
            while (read(startSignal[0], &ignored, 1) > 0) { }
            _exit(SaveOwnEntryRepeatedly(place, writer));
        }
        children.push_back(child);
    }
    close(startSignal[0]);
    close(startSignal[1]);

    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        ASSERT_TRUE(WIFEXITED(status)) << Writers[i].Name;
        EXPECT_EQ(WEXITSTATUS(status), AllKept)
            << Writers[i].Name
            << (WEXITSTATUS(status) == ValueLost ? ": a value was lost" : ": a save failed");
    }
    const ConfigValues final = LoadConfig(place);
    for (const Writer& writer : Writers)
        EXPECT_EQ(final.*writer.Field, std::to_string(Rounds)) << writer.Name;
}

} // namespace
} // namespace talvik
