#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "engine/journal/UndoMarks.h"
#include "support/JournaledPlan.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using test::ApplyAndForget;
using test::NumberedEntries;

// The question Ctrl+Z puts is about the newest apply, and only while there is something to take
// back: the journals of applies, whole and cut off, and of undos, whole and cut off.
class ApplyToUndoTest : public testing::Test {
protected:
    std::string State() const { return Temp / "state"; }

    // An apply cut off after `done` renames, with those recorded: a killed program's journal.
    std::string CutOffApply(const std::vector<PlannedRename>& plan, std::size_t done)
    {
        auto journal = RenameJournal::Begin(State(), JournalKind::Rename, test::Steps(plan));
        EXPECT_RESULT(journal);
        if (!journal)
            return {};
        for (std::size_t position = 0; position < done; ++position) {
            test::RenameOnDisk(plan[position]);
            EXPECT_TRUE(journal.Value().Done(position));
        }
        return journal.Value().Name();
    }

    std::optional<ApplyToUndo> Found()
    {
        auto found = FindApplyToUndo(State());
        EXPECT_RESULT(found);
        return found ? found.Value() : std::nullopt;
    }

    test::TempFolder Temp;
};

TEST_F(ApplyToUndoTest, NothingBeforeTheFirstApply)
{
    EXPECT_FALSE(Found());
    Temp.MakeFolder("state");
    EXPECT_FALSE(Found());
}

TEST_F(ApplyToUndoTest, TheNewestApplyWithTheRenamesItDid)
{
    const std::string first = ApplyAndForget(State(), NumberedEntries(Temp, 2));
    std::vector<PlannedRename> second = NumberedEntries(Temp, 4);
    second.erase(second.begin(), second.begin() + 2); // o2 and o3
    second.push_back({ 9, Temp / "tree", "missing", "gone" }); // fails
    const std::string newest = ApplyAndForget(State(), second);
    const auto found = Found();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Journal.Name, newest);
    EXPECT_EQ(found->Done, 2u);
    EXPECT_TRUE(found->Finished);
    EXPECT_NE(first, newest);
}

// Each Ctrl+Z reaches one apply further back, passing over applies undone already and applies
// that renamed nothing, also after a restart: nothing but the journals is needed.
TEST_F(ApplyToUndoTest, EachUndoReachesOneApplyFurtherBack)
{
    const std::string first = ApplyAndForget(State(), NumberedEntries(Temp, 1));
    const std::string second = ApplyAndForget(State(), { { 1, Temp / "tree", "n0", "again" } });
    // A second "重命名" of the same rows fails on every one of them.
    const std::string nothing
        = ApplyAndForget(State(), { { 1, Temp / "tree", "n0", "once more" } });
    ASSERT_TRUE(nothing != second && nothing != first);

    auto found = Found();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Journal.Name, second);
    ASSERT_TRUE(test::UndoNewest(State()));
    EXPECT_EQ(Temp.ReadFile("tree/n0"), "0");

    found = Found();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Journal.Name, first);
    ASSERT_TRUE(test::UndoNewest(State()));
    EXPECT_EQ(Temp.ReadFile("tree/o0"), "0");

    EXPECT_FALSE(Found());
    EXPECT_FALSE(test::UndoNewest(State()));
}

// The question names when and where: an apply of another window is never taken back unawares.
TEST_F(ApplyToUndoTest, TheOfferNamesWhenAndWhere)
{
    const std::string other = Temp.MakeFolder("other");
    Temp.MakeFile("other/x", "x");
    std::vector<PlannedRename> plan = NumberedEntries(Temp, 2);
    ApplyAndForget(State(), plan, JournalKind::Rename, {}, { Temp / "tree", Temp / "dropped" });
    auto found = Found();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Folders, (std::vector<std::string> { Temp / "tree", Temp / "dropped" }));
    EXPECT_EQ(found->Started.size(), std::string("2024-05-12T06:23:01Z").size()) << found->Started;
    EXPECT_EQ(found->Started.back(), 'Z');

    // Without roots, the folders it renamed in.
    ApplyAndForget(State(), { { 1, other, "x", "y" }, { 2, Temp / "tree", "n0", "m0" } });
    found = Found();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Folders, (std::vector<std::string> { other, Temp / "tree" }));
}

TEST_F(ApplyToUndoTest, AnApplyARunningProgramIsWritingIsNotOffered)
{
    const std::string first = ApplyAndForget(State(), NumberedEntries(Temp, 1));
    auto running = RenameJournal::Begin(
        State(), JournalKind::Rename, test::Steps({ { 1, Temp / "tree", "n0", "m0" } }));
    ASSERT_RESULT(running);
    ASSERT_TRUE(running.Value().Done(0));
    const auto found = Found();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Journal.Name, first);
}

TEST_F(ApplyToUndoTest, AnUndoThatWasCutOffLeavesTheApplyOffered)
{
    const std::vector<PlannedRename> plan = NumberedEntries(Temp, 2);
    const std::string apply = ApplyAndForget(State(), plan);
    {
        auto undo = RenameJournal::BeginUndo(State(), apply,
            { { 1, { 2, plan[1].Folder, plan[1].To, plan[1].From }, std::nullopt } });
        ASSERT_RESULT(undo);
    }
    const auto found = Found();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Journal.Name, apply);
}

TEST_F(ApplyToUndoTest, AnApplyThatRenamedNothingIsNothingToUndo)
{
    ApplyAndForget(State(), { { 1, Temp / "tree", "missing", "gone" } });
    EXPECT_FALSE(Found());
}

TEST_F(ApplyToUndoTest, ACutOffApplyIsOfferedEvenWithoutARecordOfARename)
{
    // Its renames without a record are judged from the disk by the undo.
    for (const std::size_t done : { 0u, 2u }) {
        const std::vector<PlannedRename> plan = NumberedEntries(Temp, 3 + done);
        const std::string apply = CutOffApply(plan, done);
        const auto found = Found();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Journal.Name, apply);
        EXPECT_EQ(found->Done, done);
        EXPECT_FALSE(found->Finished);
    }
}

TEST_F(ApplyToUndoTest, ANewestJournalThatCannotBeReadSaysWhy)
{
    ApplyAndForget(State(), NumberedEntries(Temp, 1));
    std::ofstream(State() + "/00000099-rename.txt") << "not a journal\n";
    const auto found = FindApplyToUndo(State());
    ASSERT_FALSE(found);
    EXPECT_NE(found.Error().find(State() + "/00000099-rename.txt"), std::string::npos)
        << found.Error();
}

// The check at start offers a cut-off apply, and passes over, with a line each, files named like
// journals that are none: a huge file with holes is never read whole, and a file of another
// first line neither. The hidden files a killed writer left behind go; a running writer's stay.
TEST_F(ApplyToUndoTest, TheCheckAtStartPassesOverWhatIsNoJournal)
{
    const std::string cut = CutOffApply(NumberedEntries(Temp, 3), 2);
    const std::string holes = State() + "/00000097-rename.txt";
    {
        std::ofstream file(holes);
    }
    ASSERT_EQ(truncate(holes.c_str(), off_t(1) << 30), 0);
    std::ofstream(State() + "/00000098-copy.txt") << "not a journal\n";
    // A writer that is gone (no process has the number pid_max), and this very one.
    std::string highest = "4194304";
    std::ifstream("/proc/sys/kernel/pid_max") >> highest;
    const std::string gone = State() + "/.talvik-" + highest + "-0-abc";
    const std::string running = State() + "/.talvik-" + std::to_string(getpid()) + "-0-abc";
    std::ofstream(gone) << "talvik-journal\t3\n";
    std::ofstream(running) << "talvik-journal\t3\n";

    const auto scan = FindInterruptedJournals(State());
    ASSERT_RESULT(scan);
    ASSERT_EQ(scan.Value().Journals.size(), 1u);
    EXPECT_EQ(scan.Value().Journals[0].Journal.Name, cut);
    EXPECT_EQ(scan.Value().Journals[0].Planned, 3u);
    EXPECT_EQ(scan.Value().Journals[0].Done, 2u);
    ASSERT_EQ(scan.Value().PassedOver.size(), 2u);
    EXPECT_NE(scan.Value().PassedOver[0].find(holes), std::string::npos)
        << scan.Value().PassedOver[0];
    EXPECT_NE(scan.Value().PassedOver[1].find("00000098-copy.txt"), std::string::npos)
        << scan.Value().PassedOver[1];
    struct stat status { };
    EXPECT_NE(lstat(gone.c_str(), &status), 0);
    EXPECT_EQ(lstat(running.c_str(), &status), 0);
}

// The undo's marks go to the rows of the list the apply worked on, and nowhere else.
class UndoMarksTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<FileEntry> entries(3);
        for (FileEntry& entry : entries)
            entry.Status = "成功";
        Generation = List.Replace(entries);
        Report.Entries = {
            { { 1, "/f", "a", "甲" }, UndoOutcome::Undone, 0 },
            { { 2, "/f", "b", "乙" }, UndoOutcome::Failed, ENOENT },
            { { 3, "/f", "c", "丙" }, UndoOutcome::NotPartOfUndo, 0 },
            { { 0, "/f", "d", "丁" }, UndoOutcome::Failed, EACCES },
            { { 7, "/f", "e", "戊" }, UndoOutcome::Failed, EEXIST },
        };
    }

    std::vector<std::string> Statuses() const
    {
        std::vector<std::string> statuses;
        for (std::size_t row = 1; row <= List.Count(); ++row)
            statuses.push_back(List.Read(row)->Status);
        return statuses;
    }

    static std::vector<std::string> NewNames(const std::vector<EntryUndo>& entries)
    {
        std::vector<std::string> names;
        for (const EntryUndo& entry : entries)
            names.push_back(entry.Rename.To);
        return names;
    }

    FileList List;
    ListGeneration Generation;
    UndoReport Report;
};

TEST_F(UndoMarksTest, RowsOfTheAppliedListShowTheOutcomes)
{
    const std::vector<EntryUndo> unshown = WriteUndoOutcomes(List, Generation, Report);
    EXPECT_EQ(Statuses(), (std::vector<std::string> { "已撤销", "撤销失败:2", "成功" }));
    EXPECT_EQ(List.Read(1)->StatusColour, TextColour::Black);
    EXPECT_EQ(List.Read(2)->StatusColour, TextColour::Red);
    // No row for the entry, or a row the list does not have.
    EXPECT_EQ(NewNames(unshown), (std::vector<std::string> { "丁", "戊" }));
    EXPECT_EQ(unshown[0].Error, EACCES);
}

TEST_F(UndoMarksTest, AnotherListOrNoneIsNotTouched)
{
    const std::vector<std::string> before = Statuses();
    std::vector<EntryUndo> unshown = WriteUndoOutcomes(List, std::nullopt, Report);
    EXPECT_EQ(Statuses(), before);
    EXPECT_EQ(NewNames(unshown), (std::vector<std::string> { "乙", "丁", "戊" }));

    const ListGeneration replaced = List.Replace(std::vector<FileEntry>(3));
    ASSERT_NE(replaced, Generation);
    unshown = WriteUndoOutcomes(List, Generation, Report);
    EXPECT_EQ(Statuses(), (std::vector<std::string> { "", "", "" }));
    EXPECT_EQ(NewNames(unshown), (std::vector<std::string> { "乙", "丁", "戊" }));
}

} // namespace
} // namespace talvik
