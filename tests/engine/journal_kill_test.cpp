#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "support/JournaledPlan.h"
#include "support/KilledChild.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

constexpr std::size_t Entries = 10000;

// 10,000 renames in chains, so an entry often takes a name another one had just before:
// "b i" -> "c i", then "a i" -> "b i". Some names carry line breaks and bytes that are not UTF-8.
std::vector<PlannedRename> MakeChainedTree(const test::TempFolder& temp, const std::string& tree)
{
    std::vector<PlannedRename> plan;
    for (std::size_t i = 0; i < Entries / 2; ++i) {
        const std::string tail
            = i % 7 == 0 ? " \n\xff" + std::to_string(i) : " " + std::to_string(i);
        for (const char* first : { "a", "b" })
            temp.MakeFile("tree/" + std::string(first) + tail, first + tail);
        plan.push_back({ 2 * i + 1, tree, "b" + tail, "c" + tail });
        plan.push_back({ 2 * i + 2, tree, "a" + tail, "b" + tail });
    }
    return plan;
}

// Where a round was killed, and with which seed, so a failing round can be run again.
std::string RoundText(int round, std::size_t killAfter, const char* steps)
{
    return "seed " + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + ", round "
        + std::to_string(round) + ", killed after " + std::to_string(killAfter) + " " + steps;
}

// A batch of killed rounds over one chained tree, its journals in "state". Rounds run in
// batches so each stays well within its time limit under the sanitizers and batches can run side
// by side; each batch draws its own kill points.
class KilledRounds : public testing::TestWithParam<int> {
protected:
    std::size_t NextKillPoint() { return KillPoint(Random); }

    test::TempFolder temp;
    const std::string state = temp / "state";
    const std::string tree = temp.MakeFolder("tree");
    const std::vector<PlannedRename> plan = MakeChainedTree(temp, tree);
    const test::TreeSnapshot before = test::SnapshotTree(tree);

private:
    std::mt19937 Random { static_cast<std::mt19937::result_type>(
        testing::UnitTest::GetInstance()->random_seed() * 100 + GetParam()) };
    std::uniform_int_distribution<std::size_t> KillPoint { 1, Entries };
};

// Twenty killed applies, in four batches of five rounds.
constexpr int ApplyRoundsPerBatch = 5;

class JournalKilledApply : public KilledRounds { };

TEST_P(JournalKilledApply, IsFoundAndUndoneExactly)
{
    ASSERT_EQ(before.size(), Entries);
    for (int round = 0; round < ApplyRoundsPerBatch; ++round) {
        const std::size_t killAfter = NextKillPoint();
        SCOPED_TRACE(RoundText(GetParam() * ApplyRoundsPerBatch + round, killAfter, "renames"));
        const test::KilledChild child(Entries, killAfter, [&] {
            ApplyOptions options;
            options.Progress = [](std::size_t) { test::KilledChild::Step(); };
            test::ApplyAndForget(state, plan, JournalKind::Rename, options);
        });
        ASSERT_TRUE(child.Killed);
        ASSERT_EQ(child.Seen, killAfter);

        const auto found = test::Interrupted(state);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Kind, JournalKind::Rename);
        EXPECT_EQ(found[0].Planned, Entries);
        // Records reach the file a hundred at a time; the rename in flight has none yet.
        EXPECT_GE(found[0].Done + RecordsPerWrite, killAfter);

        auto undone = UndoApply(found[0].Apply);
        ASSERT_RESULT(undone);
        EXPECT_EQ(undone.Value().JournalError, "");
        std::size_t failed = 0;
        std::size_t takenBack = 0;
        for (const EntryUndo& entry : undone.Value().Entries) {
            failed += entry.Outcome == UndoOutcome::Failed;
            takenBack += entry.Outcome == UndoOutcome::Undone;
        }
        EXPECT_EQ(failed, 0u);
        // Every rename the parent saw done is one the undo took back.
        EXPECT_GE(takenBack, killAfter);
        ASSERT_EQ(test::SnapshotTree(tree), before);
        EXPECT_TRUE(test::Interrupted(state).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, JournalKilledApply, testing::Range(0, 4));

// Five killed undos, one a batch for the same reason.
constexpr int UndoRoundsPerBatch = 1;

class JournalKilledUndo : public KilledRounds { };

TEST_P(JournalKilledUndo, IsFinishedByTheNextUndo)
{
    for (int round = 0; round < UndoRoundsPerBatch; ++round) {
        const std::size_t killAfter = NextKillPoint();
        SCOPED_TRACE(RoundText(GetParam() * UndoRoundsPerBatch + round, killAfter, "undo steps"));
        const std::string apply = test::ApplyAndForget(state, plan);
        const test::TreeSnapshot applied = test::SnapshotTree(tree);
        ASSERT_TRUE(test::KillUndoAfter({ state, apply }, Entries, killAfter));

        const auto found = test::Interrupted(state);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Kind, JournalKind::Undo);
        EXPECT_EQ(found[0].Apply.Name, apply);

        auto finished = UndoApply({ state, apply });
        ASSERT_RESULT(finished);
        for (const EntryUndo& entry : finished.Value().Entries)
            ASSERT_EQ(entry.Outcome, UndoOutcome::Undone);
        ASSERT_EQ(test::SnapshotTree(tree), before);
        EXPECT_NE(applied, before);
        EXPECT_TRUE(test::Interrupted(state).empty());
        EXPECT_FALSE(UndoApply({ state, apply }));
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, JournalKilledUndo, testing::Range(0, 5));

// Undos killed over entries of which every seventh cannot be taken back (its old name is taken
// since), each finished by a second undo: the entries that failed are never reported undone, and
// every entry ends where a manifest of names and inodes says.
TEST(JournalKilledUndoOverBlockedEntries, ReportsEveryEntryAsItEnds)
{
    constexpr std::size_t Count = 3000;
    std::mt19937 random(
        static_cast<std::mt19937::result_type>(testing::UnitTest::GetInstance()->random_seed()));
    std::uniform_int_distribution<std::size_t> killPoint(1, Count);
    for (int round = 0; round < 4; ++round) {
        const std::size_t killAfter = killPoint(random);
        SCOPED_TRACE(RoundText(round, killAfter, "undo steps"));
        test::TempFolder temp;
        const std::string state = temp / "state";
        const std::string tree = temp.MakeFolder("tree");
        const std::vector<PlannedRename> plan = test::NumberedEntries(temp, Count);
        std::vector<ino_t> inodes;
        for (const PlannedRename& rename : plan) {
            struct stat status { };
            ASSERT_EQ(lstat((tree + "/" + rename.From).c_str(), &status), 0);
            inodes.push_back(status.st_ino);
        }
        const std::string apply = test::ApplyAndForget(state, plan);
        const auto blocked = [](std::size_t i) { return i % 7 == 3; };
        for (std::size_t i = 0; i < Count; ++i)
            if (blocked(i))
                temp.MakeFile("tree/" + plan[i].From, "blocker");

        ASSERT_TRUE(test::KillUndoAfter({ state, apply }, Count, killAfter));
        auto finished = UndoApply({ state, apply });
        ASSERT_RESULT(finished);
        ASSERT_EQ(finished.Value().Entries.size(), Count);
        for (std::size_t i = 0; i < Count; ++i) {
            const EntryUndo& entry = finished.Value().Entries[i];
            struct stat status { };
            if (blocked(i)) {
                // Its old name is taken: left for a later undo, once the name is free.
                ASSERT_EQ(entry.Outcome, UndoOutcome::Blocked) << i;
                ASSERT_EQ(entry.Error, EEXIST) << i;
                ASSERT_EQ(lstat((tree + "/" + plan[i].To).c_str(), &status), 0) << i;
                ASSERT_EQ(status.st_ino, inodes[i]) << i;
                ASSERT_EQ(temp.ReadFile("tree/" + plan[i].From), "blocker") << i;
            } else {
                ASSERT_EQ(entry.Outcome, UndoOutcome::Undone) << i;
                ASSERT_EQ(lstat((tree + "/" + plan[i].From).c_str(), &status), 0) << i;
                ASSERT_EQ(status.st_ino, inodes[i]) << i;
                ASSERT_FALSE(temp.Exists("tree/" + plan[i].To)) << i;
            }
        }
        EXPECT_TRUE(test::Interrupted(state).empty());
    }
}

} // namespace
} // namespace talvik
