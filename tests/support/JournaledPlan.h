#pragma once

#include "engine/journal/InterruptedJournals.h"
#include "engine/journal/JournaledRun.h"
#include "engine/journal/RenameJournal.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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

// Applies a plan through a new journal in `state` as the apply steps do, and lets everything go
// but the journal's name, as a program that ends does.
inline std::string ApplyAndForget(const std::string& state, const std::vector<PlannedRename>& plan,
    JournalKind kind = JournalKind::Rename)
{
    auto journal = RenameJournal::Begin(state, kind, plan);
    EXPECT_RESULT(journal);
    if (!journal)
        return {};
    EXPECT_EQ(RunPlan(journal.Value(), RenamePlanned).JournalError, "");
    return journal.Value().Name();
}

// The interrupted journals of a folder whose journals are all this user's own.
inline std::vector<InterruptedJournal> Interrupted(const std::string& state)
{
    auto found = FindInterruptedJournals(state);
    EXPECT_RESULT(found);
    return found ? std::move(found.Value()) : std::vector<InterruptedJournal>();
}

} // namespace talvik::test
