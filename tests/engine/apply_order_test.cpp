#include "engine/applying/RenameOrder_p.h"
#include "engine/applying/Renaming.h"
#include "engine/journal/JournalFormat.h"
#include "engine/journal/UndoApply.h"
#include "engine/store/Collection.h"
#include "support/JournaledPlan.h"
#include "support/MountedImage.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace talvik {
namespace {

using test::SnapshotTree;
using test::TreeSnapshot;

using Files = std::map<std::string, std::string>; // name → contents ("/" for a folder)

// A snapshot of the folder "top" as a table of names and contents, hidden entries included.
TreeSnapshot Snapshot(const Files& files)
{
    TreeSnapshot snapshot;
    for (const auto& [name, contents] : files)
        snapshot[name] = contents == "/" ? "folder" : "file:" + contents;
    return snapshot;
}

void MakeFiles(const test::TempFolder& temp, const std::string& folder, const Files& files)
{
    temp.MakeFolder(folder);
    for (const auto& [name, contents] : files) {
        if (contents == "/")
            temp.MakeFolder(folder + "/" + name);
        else
            temp.MakeFile(folder + "/" + name, contents);
    }
}

// Gives each listed row whose name is in `translations` its translation.
void Translate(FileList& list, const Files& translations)
{
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        const auto found = translations.find(entry.OldName);
        if (found != translations.end()) {
            ASSERT_TRUE(list.WriteTranslation(
                list.Generation(), row, "已翻译", TextColour::Black, found->second));
        }
    }
}

// Every row's status by the row's old name.
Files StatusesOf(const FileList& list)
{
    Files statuses;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        statuses[entry.OldName] = entry.Status;
    }
    return statuses;
}

// How the journal's plan does its cycles: the steps that go to or come from a temporary name, and
// the exchanges of two names.
struct CycleSteps {
    std::size_t Temporary = 0;
    std::size_t Exchanges = 0;
};

CycleSteps CycleStepsOf(const test::TempFolder& temp, const std::string& journalFile)
{
    const auto parsed = ParseJournal(temp.ReadFile(journalFile));
    EXPECT_TRUE(parsed) << journalFile;
    CycleSteps steps;
    if (parsed) {
        for (const JournalEntry& entry : parsed.Value().Plan) {
            steps.Temporary += entry.Rename.To.starts_with(TemporaryNamePrefix)
                || entry.Rename.From.starts_with(TemporaryNamePrefix);
            steps.Exchanges += entry.ExchangedWithPrevious;
        }
    }
    return steps;
}

// The steps a case's cycles take: exchanges where the file system can, else as many temporary
// steps as each cycle has a rename in two steps.
void ExpectCycleSteps(const test::TempFolder& temp, const std::string& journalFile,
    const std::string& folder, std::size_t exchanges, std::size_t temporary)
{
    const CycleSteps steps = CycleStepsOf(temp, journalFile);
    if (test::FolderExchangesNames(folder)) {
        EXPECT_EQ(steps.Exchanges, exchanges);
        EXPECT_EQ(steps.Temporary, 0u);
    } else {
        EXPECT_EQ(steps.Exchanges, 0u);
        EXPECT_EQ(steps.Temporary, temporary);
    }
}

// Takes the apply back and expects every entry it renamed to be undone.
// Undoes the apply, whose progress counts the `renamed` entries, never its steps.
void UndoAll(const ShelvedJournal& journal, std::size_t renamed)
{
    std::vector<std::pair<std::size_t, std::size_t>> counts;
    auto undone = UndoApply(
        journal, [&](std::size_t done, std::size_t total) { counts.emplace_back(done, total); });
    ASSERT_RESULT(undone);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), std::make_pair(renamed, renamed));
    for (std::size_t at = 1; at < counts.size(); ++at)
        EXPECT_LE(counts[at - 1].first, counts[at].first);
    EXPECT_EQ(undone.Value().JournalError, "");
    for (const EntryUndo& entry : undone.Value().Entries) {
        EXPECT_NE(entry.Outcome, UndoOutcome::Failed)
            << entry.Rename.From << " -> " << entry.Rename.To << ": " << entry.Error;
        EXPECT_NE(entry.Outcome, UndoOutcome::NotReached) << entry.Rename.From;
    }
}

// One folder of files without extensions, listed without its hidden entries or subfolders,
// translated and applied with the template "{翻}".
struct OrderCase {
    const char* Name;
    Files Before; // the folder "top"
    Files Translations; // old name → new name
    Files Statuses; // old name → status, for every row
    Files After; // the folder "top" after the apply
    std::size_t TemporarySteps = 0; // journaled steps through a temporary name
    std::size_t Exchanges = 0; // journaled exchanges of two names, where the file system can
};

class ApplyOrder : public testing::TestWithParam<OrderCase> { };

// Done in place: each row gets its status, each entry its name with its own contents, the journal
// holds every step, and the undo gives every old name back.
TEST_P(ApplyOrder, InPlaceRenamesAndUndoesExactly)
{
    const OrderCase& c = GetParam();
    test::TempFolder temp;
    MakeFiles(temp, "top", c.Before);
    FileList list;
    ChooseSourceFolder(list, temp / "top", false, false);
    Translate(list, c.Translations);
    ApplyOptions options;
    options.JournalFolder = temp / "state";

    const ApplyResult result = ApplyNamesInPlace(list, "{翻}", options);
    ASSERT_EQ(result.Status, ApplyStatus::Applied) << result.Error;
    EXPECT_EQ(StatusesOf(list), c.Statuses);
    EXPECT_EQ(SnapshotTree(temp / "top"), Snapshot(c.After));
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const FileEntry entry = *list.Read(row);
        const TextColour expected = entry.Status == "成功" ? TextColour::Black
            : entry.Status.starts_with("未改名")           ? TextColour::Grey
                                                           : TextColour::Red;
        EXPECT_EQ(entry.StatusColour, expected) << entry.OldName;
    }
    if (c.After == c.Before) {
        EXPECT_EQ(result.Journal.Name, "");
        return;
    }
    ASSERT_NE(result.Journal.Name, "");
    ExpectCycleSteps(
        temp, "state/" + result.Journal.Name, temp / "top", c.Exchanges, c.TemporarySteps);

    const auto renamed = static_cast<std::size_t>(std::count_if(c.Statuses.begin(),
        c.Statuses.end(), [](const auto& status) { return status.second == "成功"; }));
    UndoAll(result.Journal, renamed);
    EXPECT_EQ(SnapshotTree(temp / "top"), Snapshot(c.Before));
}

const std::string Bytes255(255, 'y');
const std::string Bytes256(256, 'x');

INSTANTIATE_TEST_SUITE_P(Cases, ApplyOrder,
    testing::Values(
        OrderCase { "swap_of_two", { { "a", "A" }, { "b", "B" } }, { { "a", "b" }, { "b", "a" } },
            { { "a", "成功" }, { "b", "成功" } }, { { "a", "B" }, { "b", "A" } }, 2, 1 },
        OrderCase { "chain_of_three", { { "1", "one" }, { "2", "two" }, { "3", "three" } },
            { { "1", "2" }, { "2", "3" }, { "3", "4" } },
            { { "1", "成功" }, { "2", "成功" }, { "3", "成功" } },
            { { "2", "one" }, { "3", "two" }, { "4", "three" } }, 0 },
        OrderCase { "cycle_of_three", { { "a", "A" }, { "b", "B" }, { "c", "C" } },
            { { "a", "b" }, { "b", "c" }, { "c", "a" } },
            { { "a", "成功" }, { "b", "成功" }, { "c", "成功" } },
            { { "a", "C" }, { "b", "A" }, { "c", "B" } }, 2, 2 },
        // Neither of two rows given one name takes it by coming first; the others go on.
        OrderCase { "two_rows_onto_one_name", { { "a", "A" }, { "b", "B" }, { "c", "C" } },
            { { "a", "x" }, { "b", "x" }, { "c", "d" } },
            { { "a", "失败:17" }, { "b", "失败:17" }, { "c", "成功" } },
            { { "a", "A" }, { "b", "B" }, { "d", "C" } }, 0 },
        // Entries that have no row (hidden ones, a subfolder not listed) keep their names; a
        // new name that would hide its entry is refused (22) before it could meet the hidden one.
        OrderCase { "names_taken_outside_the_list",
            { { "a", "A" }, { "b", "B" }, { ".hidden", "H" }, { "sub", "/" } },
            { { "a", ".hidden" }, { "b", "sub" } }, { { "a", "失败:22" }, { "b", "失败:17" } },
            { { "a", "A" }, { "b", "B" }, { ".hidden", "H" }, { "sub", "/" } }, 0 },
        // A name taken by an entry whose own row fails stays taken.
        OrderCase { "chain_onto_a_row_that_fails", { { "a", "A" }, { "b", "B" }, { "c", "C" } },
            { { "a", "b" }, { "b", "c/d" } },
            { { "a", "失败:17" }, { "b", "失败:22" }, { "c", "未改名:无译文" } },
            { { "a", "A" }, { "b", "B" }, { "c", "C" } }, 0 },
        OrderCase { "names_of_255_and_256_bytes", { { "a", "A" }, { "b", "B" } },
            { { "a", Bytes256 }, { "b", Bytes255 } }, { { "a", "失败:36" }, { "b", "成功" } },
            { { "a", "A" }, { Bytes255, "B" } }, 0 }),
    [](const testing::TestParamInfo<OrderCase>& c) { return std::string(c.param.Name); });

// "另存为" with a swap, a cycle and a chain inside the copy: the source keeps every name, the copy
// is renamed through temporary names of its own, and the undo takes the copy back to the
// source's names.
TEST(ApplyOrderToCopy, RenamesOnlyTheCopyAndUndoesIt)
{
    test::TempFolder temp;
    const Files source { { "a", "A" }, { "b", "B" }, { "p", "P" }, { "q", "Q" }, { "r", "R" },
        { "1", "one" }, { "2", "two" } };
    MakeFiles(temp, "src/top", source);
    temp.MakeFolder("out");
    FileList list;
    ChooseSourceFolder(list, temp / "src/top", false, false);
    Translate(list,
        { { "a", "b" }, { "b", "a" }, { "p", "q" }, { "q", "r" }, { "r", "p" }, { "1", "2" },
            { "2", "3" } });
    ApplyOptions options;
    options.JournalFolder = temp / "state";

    const ApplyResult result = ApplyNamesToCopy(list, temp / "out", false, "{翻}", options);
    ASSERT_EQ(result.Status, ApplyStatus::Applied) << result.Error;
    for (const auto& [name, status] : StatusesOf(list))
        EXPECT_EQ(status, "成功") << name;
    EXPECT_EQ(SnapshotTree(temp / "src/top"), Snapshot(source));
    EXPECT_EQ(SnapshotTree(temp / "out/top"),
        Snapshot({ { "a", "B" }, { "b", "A" }, { "p", "R" }, { "q", "P" }, { "r", "Q" },
            { "2", "one" }, { "3", "two" } }));
    ASSERT_NE(result.Journal.Name, "");
    // A swap and a cycle of three.
    ExpectCycleSteps(temp, "state/" + result.Journal.Name, temp / "out", 3, 4);

    UndoAll(result.Journal, source.size());
    EXPECT_EQ(SnapshotTree(temp / "out/top"), Snapshot(source));
    EXPECT_EQ(SnapshotTree(temp / "src/top"), Snapshot(source));
}

class CaseOnlyApply : public testing::TestWithParam<test::ImageKind> { };

// Where names fold case, a change of case alone cannot be one rename (the new name is taken by
// the entry itself): it goes through a temporary name, both steps journaled, and is undone to the
// old name's very bytes.
TEST_P(CaseOnlyApply, GoesThroughATemporaryNameAndIsUndone)
{
    test::MountedImage system(GetParam());
    if (!system.Mounted())
        GTEST_SKIP() << test::NameOf(GetParam()) << ": " << system.Reason();
    test::TempFolder temp;
    const std::string top = system.Folder() + "/top";
    ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
    for (const char* name : { "readme.TXT", "Other.txt" })
        std::ofstream(top + "/" + name, std::ios::binary) << name;
    const TreeSnapshot before = SnapshotTree(top);
    ASSERT_EQ(before, Snapshot({ { "readme.TXT", "readme.TXT" }, { "Other.txt", "Other.txt" } }));
    FileList list;
    ChooseSourceFolder(list, top, false, false);
    Translate(list, { { "readme", "README" }, { "Other", "OTHER" } });
    ApplyOptions options;
    options.JournalFolder = temp / "state";

    const ApplyResult result = ApplyNamesInPlace(list, "{翻}", options);
    ASSERT_EQ(result.Status, ApplyStatus::Applied) << result.Error;
    EXPECT_EQ(StatusesOf(list), (Files { { "readme", "成功" }, { "Other", "成功" } }));
    EXPECT_EQ(SnapshotTree(top),
        Snapshot({ { "README.TXT", "readme.TXT" }, { "OTHER.txt", "Other.txt" } }));
    ASSERT_NE(result.Journal.Name, "");
    // A swap and a cycle of three.
    ExpectCycleSteps(temp, "state/" + result.Journal.Name, temp / "out", 3, 4);

    UndoAll(result.Journal, 2);
    EXPECT_EQ(SnapshotTree(top), before);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, CaseOnlyApply,
    testing::Values(
        test::ImageKind::Vfat, test::ImageKind::ExfatFuse, test::ImageKind::Ext4Casefold),
    [](const testing::TestParamInfo<test::ImageKind>& kind) {
        return std::string(test::NameOf(kind.param));
    });

} // namespace
} // namespace talvik
