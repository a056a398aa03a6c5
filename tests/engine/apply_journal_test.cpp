/*
 * Tests applying translated names, in place and to a copy, together with the rename journal that
 * lets each apply be undone. JournaledTree makes a temporary tree, snapshots it, lists it into a
 * FileList and points ApplyOptions at a journal folder. The fixtures translate every row, apply,
 * and then undo, either from the result's journal or by finding the journal anew in the state
 * folder. The undo must bring the snapshot back exactly. The killed-apply tests run an apply in a
 * child that is killed part-way, then check that the interrupted journal is found and fully
 * undone.
 */
#include "engine/applying/Renaming.h"
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "engine/store/Collection.h"
#include "support/JournaledPlan.h"
#include "support/KilledChild.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace talvik {
namespace {

// Gives every row the translation `prefix` + its old name.
void TranslateAll(FileList& list, const std::string& prefix)
{
    // Every write passes the generation read here, so each belongs to the listing that was current
    // when the loop began.
    const ListGeneration generation = list.Generation();
    // Rows are numbered from 1 to Count, and each gets the same status together with its prefixed
    // old name.
    for (std::size_t row = 1; row <= list.Count(); ++row)
        ASSERT_TRUE(list.WriteTranslation(
            generation, row, "已翻译", TextColour::Black, prefix + list.Read(row)->OldName));
}

// Counts rows whose Status equals `status`, used to see how many rows an apply marked as done or
// left untouched.
std::size_t CountStatus(const FileList& list, const std::string& status)
{
    std::size_t count = 0;
    for (std::size_t row = 1; row <= list.Count(); ++row)
        count += list.Read(row)->Status == status;
    return count;
}

// A tree in a temporary folder, listed, with the journals of its applies in "state".
struct JournaledTree {
    // Notes what the tree holds and lists it.
    void List(const std::string& root, bool withFolders)
    {
        // The snapshot is taken before listing, and every later undo is compared against it.
        before = test::SnapshotTree(temp / root);
        // With withFolders true, folders and the root folder itself are listed and renamed too,
        // which is why an in-place apply moves "top" to "xtop".
        ChooseSourceFolder(list, temp / root, withFolders, withFolders);
        options.JournalFolder = state;
    }

    test::TempFolder temp;
    // Declared after temp so that temp is already built when this path is taken from it.
    // Reordering these members would break that.
    const std::string state = temp / "state";
    test::TreeSnapshot before;
    FileList list;
    ApplyOptions options;
};

// Names of every kind: line breaks, bytes that are not UTF-8, the longest name a folder takes,
// leading dashes, names that look like the journal's escapes, and a folder with contents.
class ApplyJournal : public testing::Test, protected JournaledTree {
protected:
    ApplyJournal()
    {
        // Builds a 254-character name: 250 'n' followed by ".txt", which replaces the last four
        // characters.
        std::string longest(254, 'n');
        longest.replace(250, 4, ".txt");
        // These names cover line breaks, bytes that are no UTF-8, leading dashes, an escape-like
        // backslash and a tab.
        for (const char* name : { "cr\rlf\n.txt", "\xb7\xad\xd2\xeb.doc", "-rf", "--help.sh",
                 "back\\x41slash", "tab\there", longest.c_str() })
            temp.MakeFile(std::string("top/") + name, std::string("contents of ") + name);
        temp.MakeFile("top/sub/inner.txt", "inner");
        List("top", true);
    }
};

TEST_F(ApplyJournal, InPlaceThenUndoAfterARestartGivesBackEveryName)
{
    TranslateAll(list, "x");
    // Every row, the root folder included, gets "x" + its old name through the "{翻}" template.
    const ApplyResult applied = ApplyNamesInPlace(list, "{翻}", options);
    ASSERT_EQ(applied.Status, ApplyStatus::Applied) << applied.Error;
    EXPECT_EQ(CountStatus(list, "成功"), list.Count());
    EXPECT_NE(test::SnapshotTree(temp / "xtop"), before);
    // The journal found in the state folder must be the one the apply returned.
    EXPECT_EQ(FindApplyToUndo(state).Value().value().Journal, applied.Journal);

    // Nothing but the journal is left of the apply: a program started anew undoes it.
    const Result<UndoReport> undone = test::UndoNewest(state);
    ASSERT_RESULT(undone);
    EXPECT_EQ(undone.Value().JournalError, "");
    for (const EntryUndo& entry : undone.Value().Entries)
        EXPECT_EQ(entry.Outcome, UndoOutcome::Undone) << entry.Rename.To;
    EXPECT_EQ(test::SnapshotTree(temp / "top"), before);
    // An apply is taken back once.
    EXPECT_FALSE(test::UndoNewest(state));
    EXPECT_EQ(test::SnapshotTree(temp / "top"), before);
}

TEST_F(ApplyJournal, CopyThenUndoNamesTheCopiesAsTheOriginals)
{
    TranslateAll(list, "y");
    // The copy goes under out/top, and the source tree must stay as it was.
    const ApplyResult applied = ApplyNamesToCopy(list, temp / "out", true, "{翻}", options);
    ASSERT_EQ(applied.Status, ApplyStatus::Applied) << applied.Error;
    EXPECT_EQ(CountStatus(list, "成功"), list.Count());
    EXPECT_EQ(test::SnapshotTree(temp / "top"), before);

    const Result<UndoReport> undone = UndoApply(applied.Journal);
    ASSERT_RESULT(undone);
    // The undo renames the copies under out/top back, so they match the original snapshot.
    EXPECT_EQ(test::SnapshotTree(temp / "out/top"), before);
    EXPECT_EQ(test::SnapshotTree(temp / "top"), before);
}

TEST_F(ApplyJournal, AnApplyThatCannotBeJournaledRenamesNothing)
{
    TranslateAll(list, "z");
    // A file stands where the journal folder needs a parent folder, so creating the journal fails.
    temp.MakeFile("not-a-folder");
    options.JournalFolder = temp / "not-a-folder/talvik";
    // Both modes must refuse before any rename, so the rows keep their translated status and the
    // second round sees an unchanged list.
    for (const bool toCopy : { false, true }) {
        const ApplyResult result = toCopy
            ? ApplyNamesToCopy(list, temp / "out", true, "{翻}", options)
            : ApplyNamesInPlace(list, "{翻}", options);
        EXPECT_EQ(result.Status, ApplyStatus::JournalRefused);
        // The error must name the blocking path.
        EXPECT_NE(result.Error.find(temp / "not-a-folder"), std::string::npos) << result.Error;
        EXPECT_EQ(CountStatus(list, "已翻译"), list.Count());
        EXPECT_EQ(test::SnapshotTree(temp / "top"), before);
    }
}

TEST_F(ApplyJournal, AStopEndsTheApplyAndWhatWasDoneCanBeUndone)
{
    TranslateAll(list, "s");
    ManualResetEvent stop;
    options.Stop = &stop;
    std::size_t reported = 0;
    // Sets the stop event once three rows are reported, and `reported` keeps the last count seen.
    options.Progress = [&](std::size_t rowsDone) {
        reported = rowsDone;
        if (rowsDone == 3)
            stop.Set();
    };
    const ApplyResult result = ApplyNamesInPlace(list, "{翻}", options);
    EXPECT_EQ(result.Status, ApplyStatus::Stopped);
    // The count still being 3 shows that the apply ended without reporting any further row.
    EXPECT_EQ(reported, 3u);
    EXPECT_EQ(CountStatus(list, "成功"), 3u);
    // The stopped apply is not an interrupted one, and its three renames are undone.
    EXPECT_TRUE(test::Interrupted(state).empty());
    ASSERT_TRUE(UndoApply(result.Journal));
    EXPECT_EQ(test::SnapshotTree(temp / "top"), before);
}

// "重命名" of 10,000 files, killed at a random row, twenty times: each time the interrupted apply
// is found, and undo gives back exactly the names from before.
constexpr std::size_t Files = 10000;
// RoundsPerBatch times the four batches of the Range below gives the twenty rounds.
constexpr int RoundsPerBatch = 5;

class KilledApply : public testing::TestWithParam<int>, protected JournaledTree {
protected:
    KilledApply()
    {
        for (std::size_t i = 0; i < Files; ++i)
            temp.MakeFile("tree/" + std::string(i % 9 == 0 ? "\xff\n" : "") + "file "
                + std::to_string(i) + ".txt");
        List("tree", false);
        TranslateAll(list, "新 ");
    }

    // Each batch mixes its parameter into googletest's seed, so the four batches draw different
    // kill points and a seed can be replayed.
    std::mt19937 Random { static_cast<std::mt19937::result_type>(
        testing::UnitTest::GetInstance()->random_seed() * 100 + GetParam()) };
};

TEST_P(KilledApply, IsFoundAndUndoneExactly)
{
    ASSERT_EQ(list.Count(), Files);
    // Kill points are drawn from 1 to Files, both ends included.
    std::uniform_int_distribution<std::size_t> killPoint(1, Files);
    for (int round = 0; round < RoundsPerBatch; ++round) {
        const std::size_t killAfter = killPoint(Random);
        SCOPED_TRACE("seed " + std::to_string(testing::UnitTest::GetInstance()->random_seed())
            + ", killed after " + std::to_string(killAfter) + " rows");
        // The apply reports progress once per row, which lets KilledChild count rows and kill the
        // child after killAfter of them.
        options.Progress = [](std::size_t) { test::KilledChild::Step(); };
        const test::KilledChild child(
            Files, killAfter, [&] { static_cast<void>(ApplyNamesInPlace(list, "{翻}", options)); });
        ASSERT_TRUE(child.Killed);

        // Exactly one interrupted journal must be found, planning all 10,000 renames.
        const std::vector<InterruptedJournal> found = test::Interrupted(state);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Planned, Files);
        const Result<UndoReport> undone = UndoApply(found[0].Apply);
        ASSERT_RESULT(undone);
        // Each round must restore the tree and leave no interrupted journal, because the next
        // round reuses the same list and old names.
        ASSERT_EQ(test::SnapshotTree(temp / "tree"), before);
        EXPECT_TRUE(test::Interrupted(state).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, KilledApply, testing::Range(0, 4));

} // namespace
} // namespace talvik
