#include "engine/applying/FolderFacts.h"
#include "engine/applying/RenameOrder_p.h"
#include "engine/applying/RenamePlan.h"
#include "engine/store/Collection.h"
#include "platform/FolderListing.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "support/PerformSteps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace talvik {
namespace {

using Tree = std::map<std::string, std::string>; // entry name → contents ("/" for a folder)

void MakeTree(const test::TempFolder& temp, const std::string& folder, const Tree& tree)
{
    temp.MakeFolder(folder);
    for (const auto& [name, contents] : tree) {
        if (contents == "/")
            temp.MakeFolder(folder + "/" + name);
        else
            temp.MakeFile(folder + "/" + name, contents);
    }
}

// Every entry below the folder `relative` of `temp`, "sub/name" for entries in subfolders.
Tree TreeOf(
    const test::TempFolder& temp, const std::string& relative, const std::string& prefix = {})
{
    Tree tree;
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(ListFolder(temp / relative, FinalLink::Refuse, entries));
    for (const FolderEntry& entry : entries) {
        const std::string path = relative + "/" + entry.Name;
        if (entry.Kind == EntryKind::Folder) {
            tree[prefix + entry.Name] = "/";
            for (const auto& [below, contents] : TreeOf(temp, path, prefix + entry.Name + "/"))
                tree[below] = contents;
        } else {
            tree[prefix + entry.Name] = temp.ReadFile(path);
        }
    }
    return tree;
}

// The renames of a flat folder, numbered as rows from 1, in the order given.
std::vector<PlannedRename> RenamesIn(
    const std::string& folder, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::vector<PlannedRename> renames;
    for (const auto& [from, to] : pairs)
        renames.push_back({ renames.size() + 1, folder, from, to });
    return renames;
}

// The steps as "from>to", temporary names as "~", a step exchanged with the one before it
// marked "=".
std::vector<std::string> Outline(const std::vector<RenameStep>& steps)
{
    std::vector<std::string> outline;
    for (const RenameStep& step : steps) {
        EXPECT_EQ(step.FromTemporary, step.From.starts_with(TemporaryNamePrefix));
        EXPECT_EQ(step.ToTemporary, step.To.starts_with(TemporaryNamePrefix));
        outline.push_back(std::string(step.ExchangedWithPrevious ? "=" : "")
            + (step.FromTemporary ? "~" : step.From) + ">" + (step.ToTemporary ? "~" : step.To));
    }
    return outline;
}

// The facts of the folder `relative` of `temp` as listed, on a file system that exchanges two
// names in one step or one that does not.
FolderFacts FactsOf(const test::TempFolder& temp, const std::string& relative, bool exchanges)
{
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(ListFolder(temp / relative, FinalLink::Refuse, entries));
    FolderFacts facts;
    facts.Know(temp / relative, { NameCase::Exact, 255, exchanges }, entries);
    return facts;
}

struct OrderCase {
    std::string Name;
    Tree Before;
    std::vector<std::pair<std::string, std::string>> Renames;
    std::vector<std::string> Steps; // where names cannot be exchanged
    std::vector<std::string> Exchanged; // where they can
    Tree After;
};

class OrderedRenames : public testing::TestWithParam<OrderCase> { };

// The order is the one expected, and done for real it gives every entry its new name, whether the
// folder's file system exchanges names or not.
TEST_P(OrderedRenames, GiveEveryEntryItsNewName)
{
    const OrderCase& order = GetParam();
    for (const bool exchanges : { false, true }) {
        SCOPED_TRACE(exchanges ? "exchanging names" : "through temporary names");
        test::TempFolder temp;
        MakeTree(temp, "top", order.Before);
        const std::vector<PlannedRename> renames = RenamesIn(temp / "top", order.Renames);

        const std::vector<RenameStep> steps
            = OrderRenames(renames, FactsOf(temp, "top", exchanges));
        EXPECT_EQ(Outline(steps), exchanges ? order.Exchanged : order.Steps);
        for (const RenameStep& step : steps) {
            EXPECT_EQ(step.Folder, temp / "top");
            if (step.ToTemporary) {
                EXPECT_FALSE(temp.Exists("top/" + step.To)) << step.To;
            }
        }
        test::PerformSteps(steps);
        EXPECT_EQ(TreeOf(temp, "top"), order.After);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, OrderedRenames,
    testing::Values(
        OrderCase { "independent_keep_their_order", { { "a", "A" }, { "b", "B" }, { "c", "C" } },
            { { "b", "y" }, { "a", "x" }, { "c", "z" } }, { "b>y", "a>x", "c>z" },
            { "b>y", "a>x", "c>z" }, { { "x", "A" }, { "y", "B" }, { "z", "C" } } },
        OrderCase { "swap_of_two", { { "a", "A" }, { "b", "B" } }, { { "a", "b" }, { "b", "a" } },
            { "a>~", "b>a", "~>b" }, { "a>b", "=b>a" }, { { "a", "B" }, { "b", "A" } } },
        OrderCase { "chain_of_three", { { "1", "one" }, { "2", "two" }, { "3", "three" } },
            { { "1", "2" }, { "2", "3" }, { "3", "4" } }, { "3>4", "2>3", "1>2" },
            { "3>4", "2>3", "1>2" }, { { "2", "one" }, { "3", "two" }, { "4", "three" } } },
        OrderCase { "chain_already_in_order", { { "1", "one" }, { "2", "two" } },
            { { "2", "3" }, { "1", "2" } }, { "2>3", "1>2" }, { "2>3", "1>2" },
            { { "2", "one" }, { "3", "two" } } },
        OrderCase { "cycle_of_three", { { "a", "A" }, { "b", "B" }, { "c", "C" } },
            { { "a", "b" }, { "b", "c" }, { "c", "a" } }, { "a>~", "c>a", "b>c", "~>b" },
            { "a>b", "=b>a", "a>c", "=c>a" }, { { "a", "C" }, { "b", "A" }, { "c", "B" } } },
        OrderCase { "two_swaps_and_a_chain",
            { { "a", "A" }, { "b", "B" }, { "c", "C" }, { "d", "D" }, { "e", "E" } },
            { { "a", "b" }, { "e", "f" }, { "b", "a" }, { "d", "e" }, { "c", "d" } },
            { "a>~", "e>f", "b>a", "~>b", "d>e", "c>d" }, { "a>b", "=b>a", "e>f", "d>e", "c>d" },
            { { "a", "B" }, { "b", "A" }, { "d", "C" }, { "e", "D" }, { "f", "E" } } },
        OrderCase { "temporary_name_taken_already",
            { { "a", "A" }, { "b", "B" }, { ".talvik-swap-1", "ours?" } },
            { { "a", "b" }, { "b", "a" } }, { "a>~", "b>a", "~>b" }, { "a>b", "=b>a" },
            { { "a", "B" }, { "b", "A" }, { ".talvik-swap-1", "ours?" } } }),
    [](const testing::TestParamInfo<OrderCase>& order) { return order.param.Name; });

// The temporary name of a swap is one no entry and no rename of the folder has.
TEST(RenameOrder, TheTemporaryNameIsFree)
{
    test::TempFolder temp;
    MakeTree(temp, "top", { { "a", "A" }, { "b", "B" }, { ".talvik-swap-7", "" } });
    const FolderFacts facts = FactsOf(temp, "top", false);
    const std::vector<PlannedRename> renames { { 7, temp / "top", "a", "b" },
        { 8, temp / "top", "b", "a" }, { 9, temp / "top", "x", ".talvik-swap-7-2" } };
    const std::vector<RenameStep> steps = OrderRenames(renames, facts);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(
        steps[0], (RenameStep { 7, temp / "top", "a", ".talvik-swap-7-3", true, false, false }));
    EXPECT_EQ(
        steps[2], (RenameStep { 7, temp / "top", ".talvik-swap-7-3", "b", false, true, false }));
}

// The renames as ApplyNamesInPlace plans them: from the last row to the first, a folder row in
// its parent.
std::vector<PlannedRename> PlanList(const FileList& list, const std::string& nameTemplate)
{
    std::vector<PlannedRename> renames;
    for (std::size_t row = list.Count(); row >= 1; --row) {
        const FileEntry entry = *list.Read(row);
        const RenamePlan plan = PlanRename(entry, nameTemplate);
        if (plan.Next != RenamePlan::Step::Rename)
            continue;
        const std::string folder = entry.IsFolder ? FolderOfPath(entry.Directory) : entry.Directory;
        renames.push_back({ row, folder, plan.From, plan.To });
    }
    return renames;
}

// Two folders swap their names while the contents of each are renamed: the contents of each go
// before their folder leaves its old path.
TEST(RenameOrder, ContentsGoBeforeTheirFolderThroughASwap)
{
    test::TempFolder temp;
    temp.MakeFile("top/D/x", "in D");
    temp.MakeFile("top/D/y", "second in D");
    temp.MakeFile("top/E/p", "in E");
    FileList list;
    ChooseSourceFolder(list, temp / "top", true, true); // top, D, x, y, E, p
    const std::map<std::string, std::string> translations { { "D", "E" }, { "E", "D" },
        { "x", "y" }, { "y", "x" }, { "p", "q" } };
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        const auto found = translations.find(entry.OldName);
        ASSERT_TRUE(list.WriteTranslation(list.Generation(), row, "已翻译", TextColour::Black,
            found == translations.end() ? entry.OldName : found->second));
    }
    // This folder's file system exchanges names where the two swaps can be exchanged; each goes
    // after the contents of what it renames.
    const FolderFacts facts = FolderFacts::ForRenameInPlace(list, list.Generation());
    const std::vector<RenameStep> steps = OrderRenames(PlanList(list, "{翻}"), facts);
    if (facts.NamingOf(facts.FolderIndex(temp / "top")).ExchangesNames)
        EXPECT_EQ(
            Outline(steps), (std::vector<std::string> { "p>q", "y>x", "=x>y", "E>D", "=D>E" }));
    else
        EXPECT_EQ(Outline(steps),
            (std::vector<std::string> { "p>q", "E>~", "y>~", "x>y", "~>x", "D>E", "~>D" }));
    test::PerformSteps(steps);
    EXPECT_EQ(TreeOf(temp, "top"),
        (Tree { { "D", "/" }, { "D/q", "in E" }, { "E", "/" }, { "E/x", "second in D" },
            { "E/y", "in D" } }));
}

// A folder renamed onto a name its own content frees is fine too: the content goes first.
TEST(RenameOrder, AFolderTakesTheNameOfAnEntryMovedOutOfTheWay)
{
    test::TempFolder temp;
    temp.MakeFile("top/sub/a", "a");
    temp.MakeFile("top/b", "b");
    FileList list;
    ChooseSourceFolder(list, temp / "top", true, true); // top, b, sub, a
    ASSERT_TRUE(list.WriteTranslation(list.Generation(), 2, "", TextColour::Black, "c"));
    ASSERT_TRUE(list.WriteTranslation(list.Generation(), 3, "", TextColour::Black, "b"));
    ASSERT_TRUE(list.WriteTranslation(list.Generation(), 4, "", TextColour::Black, "a2"));
    const FolderFacts facts = FolderFacts::ForRenameInPlace(list, list.Generation());
    const std::vector<RenameStep> steps = OrderRenames(PlanList(list, "{翻}"), facts);
    EXPECT_EQ(Outline(steps), (std::vector<std::string> { "a>a2", "b>c", "sub>b" }));
    test::PerformSteps(steps);
    EXPECT_EQ(TreeOf(temp, "top"), (Tree { { "b", "/" }, { "b/a2", "a" }, { "c", "b" } }));
}

// Where the file system folds case, names are compared folded: a change of case alone goes
// through a temporary name, and a new name that differs from a freed one only in case waits for
// it. Where it keeps case, neither needs anything.
TEST(RenameOrder, FoldedNamesOrderByTheirFoldedForm)
{
    FolderFacts folded;
    folded.Know("/folded", { NameCase::Folded, 255 },
        { { "readme.TXT", EntryKind::File }, { "a", EntryKind::File }, { "b", EntryKind::File } });
    FolderFacts exact;
    exact.Know("/exact", { NameCase::Exact, 255 },
        { { "readme.TXT", EntryKind::File }, { "a", EntryKind::File }, { "b", EntryKind::File } });

    EXPECT_EQ(
        Outline(OrderRenames(RenamesIn("/folded", { { "readme.TXT", "README.txt" } }), folded)),
        (std::vector<std::string> { "readme.TXT>~", "~>README.txt" }));
    EXPECT_EQ(Outline(OrderRenames(RenamesIn("/exact", { { "readme.TXT", "README.txt" } }), exact)),
        (std::vector<std::string> { "readme.TXT>README.txt" }));
    EXPECT_EQ(Outline(OrderRenames(RenamesIn("/folded", { { "a", "B" }, { "b", "c" } }), folded)),
        (std::vector<std::string> { "b>c", "a>B" }));
    EXPECT_EQ(Outline(OrderRenames(RenamesIn("/exact", { { "a", "B" }, { "b", "c" } }), exact)),
        (std::vector<std::string> { "a>B", "b>c" }));
    // Facts that know nothing of a folder take it as exact.
    EXPECT_EQ(Outline(OrderRenames(RenamesIn("/unknown", { { "a", "A" } }), FolderFacts())),
        (std::vector<std::string> { "a>A" }));
}

} // namespace
} // namespace talvik
