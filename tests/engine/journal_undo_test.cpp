/*
 * Tests taking an apply back from its journal alone. Renames are applied and journaled through the
 * support helpers, then UndoApply or UndoNewest reads the journal in the state folder and renames
 * entries back, and the tree is compared with a snapshot taken before. Cases cover names of every
 * byte kind, entries changed on disk since, applies undone only once, renames that failed during
 * the apply, chains and swaps, and applies or undos cut off with renames done but unrecorded.
 * Further cases cover damaged and truncated journals, entries pointing outside their folder, a
 * newer journal version, and names that are no apply's journal. Each report is checked entry by
 * entry against the outcome expected for it.
 */
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournalFolder.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "support/JournalHeadText.h"
#include "support/JournaledPlan.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace talvik {
namespace {

using namespace std::string_literals;
using test::ApplyAndForget;
using test::JournalHead;
using test::NumberedEntries;
using test::RenameOnDisk;
using test::Steps;
using test::UndoNewest;

// Runs the undo and turns a refusal into a test failure, but still returns an empty report so the
// caller goes on; the caller's size checks then fail instead of reading a missing value.
UndoReport Undo(const std::string& state, const std::string& apply)
{
    auto report = UndoApply({ state, apply });
    EXPECT_RESULT(report);
    return report ? std::move(report.Value()) : UndoReport {};
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary and truncating, so the file holds exactly these bytes with nothing left from before.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct NamePair {
    std::string Old;
    std::string New;
};

const std::vector<NamePair>& NamesOfEveryKind()
{
    // Pairs with line breaks, CRs, tabs, invalid UTF-8, escape-like backslashes, leading dashes,
    // spaces only and Unicode separators. The long pair is 255 bytes on each side: 255 letters,
    // and 85 copies of a three-byte UTF-8 character.
    static const std::vector<NamePair> names = {
        { "report.docx", "报告_report.docx" },
        { "line\nbreak.txt", "换行.txt" },
        { "cr\r\nlf", "回车\r" },
        { "tab\there", "制表\t符" },
        { "\xff\xfe not utf-8", "\x80\x81" },
        { std::string(255, 'a'),
            [] {
                std::string name;
                for (int i = 0; i < 85; ++i)
                    name += "名";
                return name;
            }() },
        { "-rf", "--help" },
        { "\\x41 looks escaped", "\\n\\t" },
        { "\\", "\\\\" },
        { " spaced ", "  " },
        { "\xe2\x80\xa8 separator", "\xc2\x85 next line" },
    };
    return names;
}

// Each test works in a fresh temporary folder: its journals in "state", its entries in "tree".
class JournalUndo : public testing::Test {
protected:
    // Declared first because state and tree are built from it, and members are initialized in
    // declaration order.
    test::TempFolder temp;
    const std::string state = temp / "state";
    const std::string tree = temp.MakeFolder("tree");
};

class JournalUndoOfKind : public JournalUndo, public testing::WithParamInterface<JournalKind> { };

TEST_P(JournalUndoOfKind, GivesBackEveryNameByteForByteFromTheJournalAlone)
{
    std::vector<PlannedRename> plan;
    // A folder's contents are renamed before the folder, as the apply steps do.
    temp.MakeFile("tree/照片/内.txt", "inside");
    // Row 1 renames the file inside the folder while the folder still has its old name, and the
    // folder itself is the last row, so the undo, taking renames back in reverse, restores the
    // folder's name before the file's.
    plan.push_back({ 1, tree + "/照片", "内.txt", "inner.txt" });
    std::size_t row = 2;
    for (const NamePair& pair : NamesOfEveryKind()) {
        temp.MakeFile("tree/" + pair.Old, "contents of " + pair.Old);
        plan.push_back({ row++, tree, pair.Old, pair.New });
    }
    plan.push_back({ row, tree, "照片", "photos" });
    const test::TreeSnapshot before = test::SnapshotTree(tree);

    // GetParam picks the journal kind, Rename or Copy; the undo must read either one.
    ApplyAndForget(state, plan, GetParam());
    EXPECT_EQ(temp.ReadFile("tree/photos/inner.txt"), "inside");
    for (const NamePair& pair : NamesOfEveryKind()) {
        EXPECT_FALSE(temp.Exists("tree/" + pair.Old)) << pair.Old;
        EXPECT_EQ(temp.ReadFile("tree/" + pair.New), "contents of " + pair.Old);
    }

    // A new start: nothing but the state folder is known.
    auto undone = UndoNewest(state);
    ASSERT_RESULT(undone);
    EXPECT_EQ(test::SnapshotTree(tree), before);
    const UndoReport& report = undone.Value();
    EXPECT_TRUE(report.Problems.empty());
    EXPECT_EQ(report.JournalError, "");
    // One report entry per plan row, in plan order, each matching the rename planned.
    ASSERT_EQ(report.Entries.size(), plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(report.Entries[i].Rename, plan[i]) << i;
        EXPECT_EQ(report.Entries[i].Outcome, UndoOutcome::Undone) << i;
    }
    // A finished undo leaves no journal reported as interrupted.
    EXPECT_TRUE(test::Interrupted(state).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, JournalUndoOfKind,
    testing::Values(JournalKind::Rename, JournalKind::Copy),
    [](const testing::TestParamInfo<JournalKind>& kind) {
        return std::string(KindText(kind.param));
    });

struct Change {
    const char* What;
    std::function<void(const test::TempFolder&)> Make;
    // The errno the undo must report for this entry, 0 when the entry is undone.
    int Error;
    // A failure that may pass (the old name is taken) is left for a later undo.
    UndoOutcome Outcome = UndoOutcome::Failed;
};

TEST_F(JournalUndo, AnEntryChangedSinceFailsAloneAndIsLeftAsItIs)
{
    // NumberedEntries gives six entries, each renamed from oN to nN with contents N. Each change
    // acts on one entry after the apply: its new name moved away, removed, its old name taken,
    // renamed again, or left alone.
    const std::vector<Change> changes = {
        { "moved away",
            [](auto& t) { std::rename((t / "tree/n0").c_str(), (t / "moved").c_str()); }, ENOENT },
        { "removed", [](auto& t) { std::remove((t / "tree/n1").c_str()); }, ENOENT },
        { "something else under its old name", [](auto& t) { t.MakeFile("tree/o2", "other"); },
            EEXIST, UndoOutcome::Blocked },
        { "renamed again",
            [](auto& t) { std::rename((t / "tree/n3").c_str(), (t / "tree/m3").c_str()); },
            ENOENT },
        { "unchanged", [](auto&) {}, 0 },
        { "unchanged", [](auto&) {}, 0 },
    };
    const std::string apply = ApplyAndForget(state, NumberedEntries(temp, changes.size()));
    for (const Change& change : changes)
        change.Make(temp);

    const UndoReport report = Undo(state, apply);
    ASSERT_EQ(report.Entries.size(), changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A zero errno means Undone; otherwise the change's Outcome applies, Failed by default and
        // Blocked for EEXIST.
        EXPECT_EQ(report.Entries[i].Outcome,
            changes[i].Error == 0 ? UndoOutcome::Undone : changes[i].Outcome)
            << changes[i].What;
        EXPECT_EQ(report.Entries[i].Error, changes[i].Error) << changes[i].What;
        EXPECT_EQ(report.Entries[i].Rename.Row, i + 1);
    }
    // Every failed entry stays where its change left it; only the unchanged ones return to oN.
    EXPECT_EQ(temp.ReadFile("moved"), "0");
    EXPECT_EQ(temp.ReadFile("tree/o2"), "other");
    EXPECT_EQ(temp.ReadFile("tree/n2"), "2");
    EXPECT_EQ(temp.ReadFile("tree/m3"), "3");
    EXPECT_EQ(temp.ReadFile("tree/o4"), "4");
    EXPECT_EQ(temp.ReadFile("tree/o5"), "5");
}

TEST_F(JournalUndo, AnApplyIsUndoneOnlyOnce)
{
    temp.MakeFile("tree/a", "a");
    const std::string first = ApplyAndForget(state, { { 1, tree, "a", "b" } });
    ASSERT_TRUE(UndoNewest(state));
    // Something new under the name the apply gave: a second undo would rename it.
    temp.MakeFile("tree/b", "new b");
    // Removing a frees the old name, so only the once-only rule can refuse the second undo.
    std::remove((temp / "tree/a").c_str());
    const auto again = UndoApply({ state, first });
    ASSERT_FALSE(again);
    // The error text must contain this fixed phrase, so changing the message wording breaks the
    // test.
    EXPECT_NE(again.Error().find("已经撤销过"), std::string::npos) << again.Error();
    const auto last = UndoNewest(state);
    ASSERT_FALSE(last);
    EXPECT_NE(last.Error().find("没有可以撤销的"), std::string::npos) << last.Error();
    EXPECT_EQ(temp.ReadFile("tree/b"), "new b");
    EXPECT_FALSE(temp.Exists("tree/a"));

    // The next apply is the one the next undo takes back.
    const std::string second = ApplyAndForget(state, { { 1, tree, "b", "c" } });
    auto undone = UndoNewest(state);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone.Value().Apply, second);
    EXPECT_EQ(temp.ReadFile("tree/b"), "new b");
}

TEST_F(JournalUndo, OnlyTheRenamesThatWereDoneAreTakenBack)
{
    temp.MakeFile("tree/a", "a");
    temp.MakeFile("tree/b", "b");
    temp.MakeFile("tree/taken", "was here before");
    // Entry 1 fails because its new name is taken and entry 2 because its old name is missing;
    // only entry 3 is done.
    const std::string apply = ApplyAndForget(
        state, { { 1, tree, "a", "taken" }, { 2, tree, "missing", "m" }, { 3, tree, "b", "c" } });
    const test::TreeSnapshot applied = test::SnapshotTree(tree);
    const UndoReport report = Undo(state, apply);
    ASSERT_EQ(report.Entries.size(), 3u);
    // Renames that failed during the apply have no done record, so the undo leaves them out and
    // touches neither taken nor a.
    EXPECT_EQ(report.Entries[0].Outcome, UndoOutcome::NotPartOfUndo);
    EXPECT_EQ(report.Entries[1].Outcome, UndoOutcome::NotPartOfUndo);
    EXPECT_EQ(report.Entries[2].Outcome, UndoOutcome::Undone);
    EXPECT_EQ(temp.ReadFile("tree/taken"), "was here before");
    EXPECT_EQ(temp.ReadFile("tree/a"), "a");
    EXPECT_EQ(temp.ReadFile("tree/b"), "b");
    EXPECT_FALSE(temp.Exists("tree/c"));
    // Comparing with the applied snapshot shows the undo did change the tree.
    EXPECT_NE(applied, test::SnapshotTree(tree));
}

TEST_F(JournalUndo, ChainsAndSwapsAreTakenBackInReverse)
{
    for (const char* name : { "a", "b", "x", "y" })
        temp.MakeFile("tree/"s + name, name);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    // Rows 1 and 2 form a chain, since a takes b's name after b moves to c; rows 3 and 4 swap x
    // and y. The undo must move b back to a before c can go back to b.
    const std::string apply = ApplyAndForget(state,
        { { 1, tree, "b", "c" }, { 2, tree, "a", "b" }, { 3, tree, "x", "y" },
            { 4, tree, "y", "x" } });
    EXPECT_EQ(temp.ReadFile("tree/x"), "y");
    EXPECT_EQ(temp.ReadFile("tree/b"), "a");
    Undo(state, apply);
    EXPECT_EQ(test::SnapshotTree(tree), before);
}

// A program killed while renaming leaves renames behind that its journal has no record of: they
// are judged from the disk when the undo reaches them, last first.
TEST_F(JournalUndo, RenamesACutOffApplyHasNoRecordOfAreJudgedFromTheDisk)
{
    // Row 5 takes p's name after row 4 moved p to q, so the undo must go last first: p returns to
    // o, and only then can q return to p.
    for (const char* name : { "a0", "a1", "a2", "p", "o", "a5" })
        temp.MakeFile("tree/"s + name, name);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    const std::vector<PlannedRename> plan
        = { { 1, tree, "a0", "b0" }, { 2, tree, "a1", "b1" }, { 3, tree, "a2", "b2" },
              { 4, tree, "p", "q" }, { 5, tree, "o", "p" }, { 6, tree, "a5", "b5" } };
    std::string name;
    {
        // The journal is begun directly, so renames can be done on disk without records, as a
        // killed program would leave them.
        auto journal = RenameJournal::Begin(state, JournalKind::Rename, Steps(plan));
        ASSERT_TRUE(journal);
        name = journal.Value().Name();
        for (std::size_t i = 0; i < 5; ++i) {
            RenameOnDisk(plan[i]);
            if (i < 2) {
                // Only renames 0 and 1 are recorded done.
                ASSERT_TRUE(journal.Value().Done(i));
            }
        }
        // Gone without recording renames 2 to 4; rename 5 was never reached.
    }
    // The journal left behind is found as interrupted, with two renames recorded.
    const auto found = test::Interrupted(state);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Journal.Name, name);
    EXPECT_EQ(found[0].Done, 2u);

    const UndoReport report = Undo(state, name);
    EXPECT_EQ(test::SnapshotTree(tree), before);
    ASSERT_EQ(report.Entries.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(report.Entries[i].Outcome, UndoOutcome::Undone) << i;
    // Rename 5 was never done on disk, so it is not part of the undo.
    EXPECT_EQ(report.Entries[5].Outcome, UndoOutcome::NotPartOfUndo);
    EXPECT_TRUE(test::Interrupted(state).empty());
}

// A rename through a temporary name is two steps of one entry. Cut off before either, the entry
// is under neither name of the second step: it was never renamed, which is no failure.
TEST_F(JournalUndo, RenamesThroughATemporaryNameCutOffAnywhereAreJudgedFromTheDisk)
{
    for (const char* name : { "a", "b", "x", "y", "z" })
        temp.MakeFile("tree/"s + name, name);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    // A swap and a cycle of three, as the apply orders them.
    const std::vector<PlannedRename> plan
        = { { 1, tree, "a", ".talvik-swap-1" }, { 2, tree, "b", "a" },
              { 1, tree, ".talvik-swap-1", "b" }, { 3, tree, "x", ".talvik-swap-2" },
              { 5, tree, "z", "x" }, { 4, tree, "y", "z" }, { 3, tree, ".talvik-swap-2", "y" } };
    // Every cut from no step to all seven is tried. The journal records nothing, so each step is
    // judged from the disk alone.
    for (std::size_t cut = 0; cut <= plan.size(); ++cut) {
        SCOPED_TRACE("cut off after " + std::to_string(cut) + " steps");
        std::string name;
        {
            auto journal = RenameJournal::Begin(state, JournalKind::Rename, Steps(plan));
            ASSERT_TRUE(journal);
            name = journal.Value().Name();
            for (std::size_t i = 0; i < cut; ++i)
                RenameOnDisk(plan[i]);
            // Gone without recording any of them.
        }
        const UndoReport report = Undo(state, name);
        EXPECT_EQ(test::SnapshotTree(tree), before);
        ASSERT_EQ(report.Entries.size(), plan.size());
        // A step before the cut is undone and any later one is not part of the undo, even the
        // second step of an entry whose first step was done.
        for (std::size_t i = 0; i < plan.size(); ++i)
            EXPECT_EQ(report.Entries[i].Outcome,
                i < cut ? UndoOutcome::Undone : UndoOutcome::NotPartOfUndo)
                << i << ": " << report.Entries[i].Error;
        EXPECT_TRUE(test::Interrupted(state).empty());
    }
}

TEST_F(JournalUndo, AnUndoCutOffIsFinishedByTheNextOne)
{
    const std::vector<PlannedRename> plan = NumberedEntries(temp, 5);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    const std::string apply = ApplyAndForget(state, plan);
    std::string cutUndo;
    {
        std::vector<JournalEntry> entries;
        // The undo entries list the apply in reverse, each giving the name To back to From.
        for (std::size_t i = plan.size(); i-- > 0;)
            entries.push_back({ i, { plan[i].Row, tree, plan[i].To, plan[i].From } });
        auto undo = RenameJournal::BeginUndo(state, apply, entries);
        ASSERT_TRUE(undo);
        cutUndo = undo.Value().Name();
        // Rename 4 taken back and recorded, rename 3 taken back without a record, and rename 2
        // recorded as failed (it is left as it is).
        RenameOnDisk(entries[0].Rename);
        ASSERT_TRUE(undo.Value().Done(0));
        RenameOnDisk(entries[1].Rename);
        ASSERT_TRUE(undo.Value().Failed(2, EEXIST));
    }
    const auto found = test::Interrupted(state);
    // The undo journal is found, not the apply's, and its Apply names the apply it was undoing.
    ASSERT_EQ(found.size(), 1u) << "the cut-off undo stands for its apply";
    EXPECT_EQ(found[0].Journal.Name, cutUndo);
    EXPECT_EQ(found[0].Apply.Name, apply);
    EXPECT_EQ(found[0].Kind, JournalKind::Undo);

    // Undoing the same apply again finishes the cut-off undo. Renames 4 and 3, one recorded and
    // one not, come out undone, and rename 2 keeps its recorded failure and EEXIST.
    const UndoReport report = Undo(state, apply);
    ASSERT_EQ(report.Entries.size(), 5u);
    for (const std::size_t i : { 0u, 1u, 3u, 4u })
        EXPECT_EQ(report.Entries[i].Outcome, UndoOutcome::Undone) << i;
    EXPECT_EQ(report.Entries[2].Outcome, UndoOutcome::Failed);
    EXPECT_EQ(report.Entries[2].Error, EEXIST);
    // The snapshot differs only in entry 2, which is still under n2.
    test::TreeSnapshot expected = before;
    expected.erase("o2");
    expected["n2"] = "file:2";
    EXPECT_EQ(test::SnapshotTree(tree), expected);
    EXPECT_TRUE(test::Interrupted(state).empty());
    // The apply now counts as undone, so another undo is refused.
    EXPECT_FALSE(UndoApply({ state, apply }));
}

// In a chain a name taken back is another entry's new name, so each rename a cut-off undo has no
// record of cannot be judged on its own.
TEST_F(JournalUndo, AChainACutOffUndoLeftWithoutRecordsIsFinished)
{
    for (std::size_t takenBack = 0; takenBack <= 4; ++takenBack) {
        SCOPED_TRACE(std::to_string(takenBack) + " taken back without a record");
        // Each round gets its own folder because the fixture's tree is shared by the whole test.
        test::TempFolder chain;
        const std::string folder = chain.MakeFolder("tree");
        const std::string journals = chain / "state";
        for (const char* name : { "a", "b", "x", "y" })
            chain.MakeFile("tree/"s + name, name);
        const test::TreeSnapshot before = test::SnapshotTree(folder);
        const std::vector<PlannedRename> plan = { { 1, folder, "b", "c" }, { 2, folder, "a", "b" },
            { 3, folder, "y", "z" }, { 4, folder, "x", "y" } };
        const std::string apply = ApplyAndForget(journals, plan);
        {
            std::vector<JournalEntry> entries;
            // Reverse order: y to x, z to y, b to a, c to b.
            for (std::size_t i = plan.size(); i-- > 0;)
                entries.push_back({ i, { plan[i].Row, folder, plan[i].To, plan[i].From } });
            auto undo = RenameJournal::BeginUndo(journals, apply, entries);
            ASSERT_TRUE(undo);
            // The first takenBack steps are done on disk with no record. After two, x and y both
            // exist again, so whether the x-to-y entry was taken back cannot be read from y alone.
            for (std::size_t i = 0; i < takenBack; ++i)
                RenameOnDisk(entries[i].Rename);
        }
        const UndoReport report = Undo(journals, apply);
        EXPECT_EQ(test::SnapshotTree(folder), before);
        for (const EntryUndo& entry : report.Entries)
            EXPECT_EQ(entry.Outcome, UndoOutcome::Undone) << entry.Rename.From;
    }
}

TEST_F(JournalUndo, ADamagedRecordIsNotGuessedAtAndIsReported)
{
    const std::vector<PlannedRename> plan = NumberedEntries(temp, 4);
    const std::string apply = ApplyAndForget(state, plan);
    // The path is turned into one relative to temp by stripping temp's path and its slash.
    const std::string path = ShelvedJournal { state, apply }.Path();
    std::string text = temp.ReadFile(path.substr(temp.Path().size() + 1));
    // The done record for entry 1 gets an unknown keyword, so entry 1 has no readable record.
    text.replace(text.find("done\t1\n"), 7, "dxne\t1\n");
    WriteText(path, text);

    const UndoReport report = Undo(state, apply);
    // With no readable record, its rename is not guessed at and n1 stays.
    EXPECT_EQ(report.Entries[1].Outcome, UndoOutcome::NotPartOfUndo);
    EXPECT_TRUE(temp.Exists("tree/n1"));
    for (const std::size_t i : { 0u, 2u, 3u })
        EXPECT_EQ(report.Entries[i].Outcome, UndoOutcome::Undone) << i;
    ASSERT_EQ(report.Problems.size(), 1u);
    // The problem gives the journal's name and the damaged line's number, ten here.
    EXPECT_NE(report.Problems[0].find(apply + " 第 10 行"), std::string::npos)
        << report.Problems[0];
}

TEST_F(JournalUndo, ACutLastRecordIsNotTakenAsDone)
{
    const std::vector<PlannedRename> plan = NumberedEntries(temp, 13);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    std::string apply;
    {
        // The journal records three cases: renames 0 to 10 are done, rename 11 is a failure with
        // no rename on disk, and rename 12 is done.
        auto journal = RenameJournal::Begin(state, JournalKind::Rename, Steps(plan));
        ASSERT_TRUE(journal);
        apply = journal.Value().Name();
        // Rename 12 is recorded; rename 11 failed and is recorded so.
        for (std::size_t i = 0; i < 11; ++i) {
            RenameOnDisk(plan[i]);
            ASSERT_TRUE(journal.Value().Done(i));
        }
        ASSERT_TRUE(journal.Value().Failed(11, EEXIST));
        RenameOnDisk(plan[12]);
        ASSERT_TRUE(journal.Value().Done(12));
    }
    // Cut in the middle of its last line: "done\t12" reads as "done\t1".
    const std::string path = ShelvedJournal { state, apply }.Path();
    // Dropping the last two bytes removes the final digit and the line break.
    ASSERT_EQ(
        truncate(path.c_str(),
            static_cast<off_t>(temp.ReadFile(path.substr(temp.Path().size() + 1)).size()) - 2),
        0);
    const auto parsed = ReadJournal({ state, apply });
    ASSERT_TRUE(parsed);
    // The cut line is not used, so entry 12 has no record and entry 1 keeps its own.
    EXPECT_EQ(parsed.Value().Records[12].Kind, RecordKind::None);

    // The disk shows rename 12 done, so the undo takes it back all the same.
    const UndoReport report = Undo(state, apply);
    EXPECT_EQ(test::SnapshotTree(tree), before);
    EXPECT_EQ(report.Entries[12].Outcome, UndoOutcome::Undone);
    // Entry 11's recorded failure keeps it out of the undo.
    EXPECT_EQ(report.Entries[11].Outcome, UndoOutcome::NotPartOfUndo);
    ASSERT_FALSE(report.Problems.empty());
    // The last problem reports the cut line, matched by a fixed phrase.
    EXPECT_NE(report.Problems.back().find("截断"), std::string::npos) << report.Problems.back();
}

TEST_F(JournalUndo, AJournalCannotMakeTheUndoReachOutsideItsFolder)
{
    temp.MakeFolder("state");
    temp.MakeFile("outside", "outside");
    temp.MakeFile("tree/inner/x", "x");
    // Each entry's new name or folder leaves the tree or is no plain name: a parent path, a slash
    // inside the name, a relative folder, a dot, and a name with a zero byte.
    const std::vector<JournalEntry> entries = {
        { 0, { 1, tree, "outside-old", "../outside" } },
        { 1, { 2, tree, "flat", "inner/x" } },
        { 2, { 3, "tree", "relative-old", "inner" } },
        { 3, { 4, tree, "dot", "." } },
        { 4, { 5, tree, "\0x"s, "inner" } },
    };
    // The journal is written by hand with done records for all five entries, so the undo tries
    // each one.
    std::string text = JournalHead({ JournalKind::Rename, "t", "", {} }, entries);
    std::string line;
    for (const JournalEntry& entry : entries) {
        DoneLine(line, entry.Id);
        text += line;
    }
    text += EndLine;
    WriteText(state + "/00000001-rename.txt", text);
    const test::TreeSnapshot before = test::SnapshotTree(temp.Path());

    const UndoReport report = Undo(state, "00000001-rename.txt");
    // EINVAL for each unacceptable name and ENOENT for the relative folder.
    const std::vector<int> errors = { EINVAL, EINVAL, ENOENT, EINVAL, EINVAL };
    ASSERT_EQ(report.Entries.size(), errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(report.Entries[i].Outcome, UndoOutcome::Failed) << i;
        EXPECT_EQ(report.Entries[i].Error, errors[i]) << i;
    }
    // The snapshot covers all of temp, so any rename outside the tree would show.
    test::TreeSnapshot after = test::SnapshotTree(temp.Path());
    // Only the undo's own journal is new.
    after.erase("state/00000002-undo.txt");
    EXPECT_EQ(after, before);
}

TEST_F(JournalUndo, AJournalOfANewerVersionIsUndoneAsFarAsItIsRead)
{
    temp.MakeFile("tree/a", "a");
    const std::string apply = ApplyAndForget(state, { { 1, tree, "a", "b" } });
    const std::string path = ShelvedJournal { state, apply }.Path();
    std::string text = temp.ReadFile(path.substr(temp.Path().size() + 1));
    // The version is bumped past the known one, and an unknown line is added before the records.
    text.replace(0, text.find('\n'), "talvik-journal\t" + std::to_string(JournalVersion + 1));
    text.insert(text.find("done\t"), "digest\t0\tab12\n");
    WriteText(path, text);

    const UndoReport report = Undo(state, apply);
    EXPECT_EQ(report.Entries[0].Outcome, UndoOutcome::Undone);
    EXPECT_EQ(temp.ReadFile("tree/a"), "a");
    // Two problems are reported, yet the known lines are enough to undo the rename.
    EXPECT_EQ(report.Problems.size(), 2u);
}

TEST_F(JournalUndo, RefusesWhatIsNoAppliesJournal)
{
    temp.MakeFolder("state");
    // The state folder is empty, so there is no newest apply.
    EXPECT_FALSE(UndoNewest(state));
    // A name that leaves the state folder and a name with no file behind it are both refused.
    EXPECT_FALSE(UndoApply({ state, "../00000001-rename.txt" }));
    EXPECT_FALSE(UndoApply({ state, "00000001-rename.txt" }));
    temp.MakeFile("tree/a");
    const std::string apply = ApplyAndForget(state, { { 1, temp / "tree", "a", "b" } });
    const UndoReport undo = Undo(state, apply);
    EXPECT_FALSE(UndoApply({ state, undo.Journal })) << "an undo is not undone";
    // The newest apply's journal is the one undone, even when it cannot be read.
    WriteText(state + "/00000009-rename.txt", "not a journal\n");
    const auto unreadable = UndoNewest(state);
    ASSERT_FALSE(unreadable);
    // The error names the unreadable journal.
    EXPECT_NE(unreadable.Error().find("00000009-rename.txt"), std::string::npos)
        << unreadable.Error();
}

} // namespace
} // namespace talvik
