#include "engine/applying/RenameOrder_p.h"
#include "engine/applying/Renaming.h"
#include "engine/journal/InterruptedJournals.h"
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
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace talvik {
namespace {

using namespace std::string_literals;

// Groups of three kinds, taking turns: a swap of two, a cycle of three (both through a temporary
// name) and a chain of three onto a new name. 250 of each make 2,000 rows.
constexpr std::size_t GroupsOfEachKind = 250;
constexpr std::size_t Rows = GroupsOfEachKind * (2 + 3 + 3);

// Makes the tree's files, each holding its own name, and says what each is translated to. Some
// names carry line breaks and bytes that are not UTF-8; none has an extension.
std::unordered_map<std::string, std::string> MakeGroups(const test::TempFolder& temp)
{
    std::unordered_map<std::string, std::string> translations;
    const auto member = [](std::size_t group, int position) {
        const std::string number = std::to_string(group);
        return (group % 7 == 0 ? "g \n\xff" + number : "g " + number) + "-"
            + std::to_string(position);
    };
    for (std::size_t group = 0; group < 3 * GroupsOfEachKind; ++group) {
        const int members = group % 3 == 0 ? 2 : 3;
        for (int position = 0; position < members; ++position) {
            const std::string name = member(group, position);
            temp.MakeFile("tree/" + name, name);
            const bool chain = group % 3 == 2;
            // A chain's last member moves onto a name nobody has; the others close their circle.
            translations[name] = member(group, chain ? position + 1 : (position + 1) % members);
        }
    }
    return translations;
}

bool HoldsTemporaryName(const test::TreeSnapshot& tree)
{
    for (const auto& [name, contents] : tree) {
        if (name.starts_with(TemporaryNamePrefix))
            return true;
    }
    return false;
}

// An apply of swaps, cycles and chains killed at a random moment, again and again: the cut-off
// apply is found, and its undo gives every entry back its old name, with its contents, and leaves
// no temporary name behind, whether the kill came between the two steps of a rename or not.
TEST(SwapKilledApply, IsFoundAndUndoneExactly)
{
    test::TempFolder temp;
    const std::string state = temp / "state";
    const std::string tree = temp.MakeFolder("tree");
    const std::unordered_map<std::string, std::string> translations = MakeGroups(temp);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    ASSERT_EQ(before.size(), Rows);
    FileList list;
    ChooseSourceFolder(list, tree, false, false);
    ASSERT_EQ(list.Count(), Rows);
    for (std::size_t row = 1; row <= Rows; ++row) {
        const FileEntry entry = *list.Read(row);
        ASSERT_TRUE(list.WriteTranslation(
            list.Generation(), row, "已翻译", TextColour::Black, translations.at(entry.OldName)));
    }

    const int seed = testing::UnitTest::GetInstance()->random_seed();
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    std::uniform_int_distribution<std::size_t> killPoint(1, Rows);
    std::size_t killedUnderTemporaryName = 0;
    for (int round = 0; round < 8; ++round) {
        const std::size_t killAfter = killPoint(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round)
            + ", killed after " + std::to_string(killAfter) + " rows");
        const test::KilledChild child(Rows, killAfter, [&] {
            ApplyOptions options;
            options.JournalFolder = state;
            options.Progress = [](std::size_t) { test::KilledChild::Step(); };
            const ApplyResult result = ApplyNamesInPlace(list, "{翻}", options);
            (void)result;
        });
        ASSERT_TRUE(child.Killed);
        ASSERT_EQ(child.Seen, killAfter);
        const test::TreeSnapshot killed = test::SnapshotTree(tree);
        ASSERT_NE(killed, before);
        killedUnderTemporaryName += HoldsTemporaryName(killed);

        const auto found = test::Interrupted(state);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Kind, JournalKind::Rename);
        EXPECT_EQ(found[0].Planned, Rows);
        auto undone = UndoApply(found[0].Apply);
        ASSERT_RESULT(undone);
        EXPECT_EQ(undone.Value().JournalError, "");
        for (const EntryUndo& entry : undone.Value().Entries)
            ASSERT_NE(entry.Outcome, UndoOutcome::Failed)
                << entry.Rename.From << " -> " << entry.Rename.To << ": " << entry.Error;
        const test::TreeSnapshot after = test::SnapshotTree(tree);
        EXPECT_FALSE(HoldsTemporaryName(after));
        ASSERT_EQ(after, before);
        EXPECT_TRUE(test::Interrupted(state).empty());
    }
    RecordProperty("KilledUnderATemporaryName", static_cast<int>(killedUnderTemporaryName));
}

// Folders whose entries swap, cycle and chain their names while the folders themselves are
// renamed, two of them swapping names: the plan in the apply's order, every rename its own row.
std::vector<PlannedRename> MakeRenamedFolders(const test::TempFolder& temp, const std::string& tree)
{
    constexpr int Folders = 8;
    std::vector<PlannedRename> plan;
    std::vector<PlannedRename> folderRenames;
    const auto row = [&plan, &folderRenames] { return plan.size() + folderRenames.size() + 1; };
    for (int folder = 0; folder < Folders; ++folder) {
        const std::string name = "d" + std::to_string(folder);
        const std::string path = tree + "/" + name;
        for (const char* file : { "a", "b", "p", "q", "r", "x", "y", "z" })
            temp.MakeFile("tree/" + name + "/" + file, name + "/" + file);
        for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>> {
                 { "a", "b" }, { "b", "a" }, { "p", "q" }, { "q", "r" }, { "r", "p" }, { "z", "w" },
                 { "y", "z" }, { "x", "y" } })
            plan.push_back({ row(), path, from, to });
        // The first two folders swap names; the others get new ones.
        const std::string newName = folder == 0 ? "d1" : folder == 1 ? "d0" : "D" + name;
        folderRenames.push_back({ 0, tree, name, newName });
    }
    for (PlannedRename& rename : folderRenames) {
        rename.Row = plan.size() + 1;
        plan.push_back(std::move(rename));
    }
    return plan;
}

// An undo of swaps, cycles and chains in renamed folders, killed at a random moment again and
// again: the undo offered at start finishes it, step by step as each one's turn comes, and gives
// back the tree byte for byte with no temporary name left; through exchanges where the file
// system has them and through temporary names.
class SwapKilledUndo : public testing::TestWithParam<test::Cycles> { };

TEST_P(SwapKilledUndo, IsFinishedByTheOfferAtStart)
{
    test::TempFolder temp;
    const std::string state = temp / "state";
    const std::string tree = temp.MakeFolder("tree");
    const std::vector<PlannedRename> plan = MakeRenamedFolders(temp, tree);
    const test::TreeSnapshot before = test::SnapshotTree(tree);
    const int seed = testing::UnitTest::GetInstance()->random_seed();
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    for (int round = 0; round < 6; ++round) {
        const std::string apply
            = test::ApplyAndForget(state, plan, JournalKind::Rename, {}, {}, GetParam());
        const auto applied = ReadJournal({ state, apply });
        ASSERT_RESULT(applied);
        const std::size_t steps = applied.Value().Plan.size();
        const std::size_t killAfter = std::uniform_int_distribution<std::size_t>(1, steps)(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round)
            + ", killed after " + std::to_string(killAfter) + " of " + std::to_string(steps)
            + " undo steps");
        ASSERT_NE(test::SnapshotTree(tree), before);
        ASSERT_TRUE(test::KillUndoAfter({ state, apply }, steps, killAfter));

        const auto found = test::Interrupted(state);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Kind, JournalKind::Undo);
        auto finished = UndoApply(found[0].Apply);
        ASSERT_RESULT(finished);
        EXPECT_EQ(finished.Value().JournalError, "");
        for (const EntryUndo& entry : finished.Value().Entries)
            ASSERT_TRUE(
                entry.Outcome == UndoOutcome::Undone || entry.Outcome == UndoOutcome::NotPartOfUndo)
                << entry.Rename.Folder << ": " << entry.Rename.From << " -> " << entry.Rename.To
                << ": " << entry.Error;
        const test::TreeSnapshot after = test::SnapshotTree(tree);
        EXPECT_FALSE(HoldsTemporaryName(after));
        ASSERT_EQ(after, before);
        EXPECT_TRUE(test::Interrupted(state).empty());
        EXPECT_FALSE(UndoApply({ state, apply }));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SwapKilledUndo,
    testing::Values(test::Cycles::AsTheFileSystemAllows, test::Cycles::ThroughTemporaryNames),
    [](const testing::TestParamInfo<test::Cycles>& cycles) {
        return cycles.param == test::Cycles::AsTheFileSystemAllows ? "as_the_file_system_allows"s
                                                                   : "through_temporary_names"s;
    });

} // namespace
} // namespace talvik
