#pragma once

#include "engine/applying/ApplyRun_p.h"
#include "engine/applying/FolderFacts.h"
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournaledSteps.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "platform/FolderListing.h"
#include "platform/FolderNaming.h"
#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"
#include "support/KilledChild.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace talvik::test {

// Files "o0", "o1" ... in the folder "tree" of `temp`, each holding its number, and a plan that
// renames "o<i>" to "n<i>" on row i + 1.
inline std::vector<PlannedRename> NumberedEntries(const TempFolder& temp, std::size_t count)
{
    std::vector<PlannedRename> plan;
    for (std::size_t i = 0; i < count; ++i) {
        temp.MakeFile("tree/o" + std::to_string(i), std::to_string(i));
        plan.push_back({ i + 1, temp / "tree", "o" + std::to_string(i), "n" + std::to_string(i) });
    }
    return plan;
}

// A list with a row for each rename of `plan` (its folder and old name), as the apply reads it.
inline void ListPlan(FileList& list, const std::vector<PlannedRename>& plan)
{
    std::size_t rows = 0;
    for (const PlannedRename& rename : plan)
        rows = std::max(rows, rename.Row);
    std::vector<FileEntry> entries(rows);
    for (std::size_t row = 0; row < rows; ++row)
        entries[row].Number = row + 1;
    for (const PlannedRename& rename : plan) {
        entries[rename.Row - 1].Directory = rename.Folder;
        entries[rename.Row - 1].OldName = rename.From;
    }
    list.Replace(entries);
}

// Applies a plan through the program's own runner of renames (the one "重命名" and "另存为" end
// in), the rows in the plan's order, journaled in `state` as a journal of `kind`, and lets
// everything go but the journal's name, as a program that ends does. `options` may carry a stop
// or a progress of its own.
// Whether the folder's file system exchanges two names in one step: cycles are done so there.
inline bool FolderExchangesNames(const std::string& folder)
{
    FileDescriptor opened;
    FolderNaming naming;
    return !OpenFolder(folder, FinalLink::Follow, opened)
        && !QueryFolderNaming(opened.Get(), {}, naming) && naming.ExchangesNames;
}

// How a test's apply does its cycles: as the folders' file systems allow, or through temporary
// names whatever they allow (the way of a file system that cannot exchange two names).
enum class Cycles { AsTheFileSystemAllows, ThroughTemporaryNames };

// The facts of the plan's folders as the apply gathers them, or as a file system that cannot
// exchange names would give them.
inline FolderFacts FactsOfPlan(
    const FileList& list, const std::vector<PlannedRename>& plan, Cycles cycles)
{
    if (cycles == Cycles::AsTheFileSystemAllows)
        return FolderFacts::ForRenameInPlace(list, list.Generation());
    FolderFacts facts;
    for (const PlannedRename& rename : plan) {
        std::vector<FolderEntry> entries;
        static_cast<void>(ListFolder(rename.Folder, FinalLink::Follow, entries));
        facts.Know(rename.Folder, { NameCase::Exact, 255, false }, entries);
    }
    return facts;
}

inline std::string ApplyAndForget(const std::string& state, const std::vector<PlannedRename>& plan,
    JournalKind kind = JournalKind::Rename, ApplyOptions options = {},
    const std::vector<std::string>& roots = {}, Cycles cycles = Cycles::AsTheFileSystemAllows)
{
    FileList list;
    ListPlan(list, plan);
    const ListGeneration generation = list.Generation();
    std::vector<RowAction> actions;
    for (const PlannedRename& rename : plan)
        actions.push_back({ RowAction::Kind::Rename, {}, LeftAlone::No, rename });
    options.JournalFolder = state;
    const ApplyResult result = RunRowActions(list, generation, kind, roots, std::move(actions),
        FactsOfPlan(list, plan, cycles), options);
    EXPECT_TRUE(result.Status == ApplyStatus::Applied || result.Status == ApplyStatus::Stopped)
        << result.Error;
    return result.Journal.Name;
}

// The steps of a plan as a journal is begun with.
inline std::vector<JournalEntry> Steps(const std::vector<PlannedRename>& plan)
{
    std::vector<JournalEntry> steps;
    for (const PlannedRename& rename : plan)
        steps.push_back({ 0, rename });
    return steps;
}

// Renames by path what a program killed before it recorded the rename had renamed.
inline void RenameOnDisk(const PlannedRename& rename)
{
    const std::string from = rename.Folder + "/" + rename.From;
    const std::string to = rename.Folder + "/" + rename.To;
    ASSERT_EQ(renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE), 0)
        << from << " -> " << to;
}

// A step for RunJournaledSteps that renames the entry of its journal's plan in the folder the
// runner opens for it, never replacing: the renames of a journal run without the apply's rows.
inline StepCall RenamesIn(const RenameJournal& journal)
{
    return [&journal](
               std::size_t position, StepFolders& folders, std::vector<StepResult>& results) {
        const JournalEntry& entry = journal.Entry(position);
        const OpenedFolder* folder = nullptr;
        std::error_code error = folders.Open(entry, folder);
        if (!error)
            error = RenameNoReplaceAt(folder->Descriptor.Get(), entry.Rename.From, entry.Rename.To);
        results[position] = { error ? StepOutcome::Failed : StepOutcome::Done, error };
    };
}

// Ctrl+Z as the program does it: the newest apply with something left to take back, undone.
inline Result<UndoReport> UndoNewest(const std::string& state)
{
    const auto found = FindApplyToUndo(state);
    if (!found)
        return Result<UndoReport>::Failure(found.Error());
    if (!found.Value())
        return Result<UndoReport>::Failure("没有可以撤销的重命名");
    return UndoApply(found.Value()->Journal);
}

// Undoes `apply` in a child process that is killed once it has done `killAfter` of its `steps`
// steps, as a program killed while undoing leaves the undo's journal; true when it was killed so.
inline bool KillUndoAfter(const ShelvedJournal& apply, std::size_t steps, std::size_t killAfter)
{
    const KilledChild child(steps, killAfter, [&] {
        const auto undone = UndoApply(apply, [](std::size_t, std::size_t) { KilledChild::Step(); });
        (void)undone;
    });
    return child.Killed;
}

// The interrupted journals of a folder whose journals are all this user's own.
inline std::vector<InterruptedJournal> Interrupted(const std::string& state)
{
    auto found = FindInterruptedJournals(state);
    EXPECT_RESULT(found);
    return found ? std::move(found.Value().Journals) : std::vector<InterruptedJournal>();
}

} // namespace talvik::test
