// Renaming 100,000 files in place through the journal (its plan written and flushed first, with
// each entry's identity, each rename recorded as it finishes), against a plain loop of the same
// renameat2 calls; and undoing them from the journal (each folder opened without links, each
// entry's identity checked, each step recorded in the undo's own journal), against a plain loop
// of the renameat2 calls that take them back.
#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournaledSteps.h"
#include "engine/journal/RenameJournal.h"
#include "engine/journal/UndoApply.h"
#include "support/BenchClock.h"
#include "support/JournaledPlan.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using talvik::PlannedRename;
using talvik::test::BenchClock;

// 100 folders × 1,000 files gives 100,000 renames per turn.
constexpr int Folders = 100;
constexpr int FilesPerFolder = 1000;
constexpr int Rounds = 5;

// RENAME_NOREPLACE makes the call fail with EEXIST instead of replacing an existing name. The
// paths are absolute, so AT_FDCWD plays no part. Success gives an empty error code.
std::error_code RenameByPaths(const PlannedRename& rename)
{
    const std::string from = rename.Folder + "/" + rename.From;
    const std::string to = rename.Folder + "/" + rename.To;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    return std::error_code(errno, std::generic_category());
}

// Keeps the row and the folder and swaps the two names, so applying the result takes the name
// back.
PlannedRename Reversed(const PlannedRename& rename)
{
    return { rename.Row, rename.Folder, rename.To, rename.From };
}

// Milliseconds covers everything from Begin through Finish, while BeginMilliseconds covers only
// Begin. Name is what finds the shelved journal and what the undo is given.
struct JournalRound {
    double Milliseconds = 0;
    double BeginMilliseconds = 0;
    std::size_t Failures = 0;
    std::string Name;
};

JournalRound RenameWithJournal(const std::string& state, const std::vector<PlannedRename>& plan)
{
    JournalRound round;
    const auto start = BenchClock::now();
    // The whole plan goes into the journal before any file is renamed.
    auto journal = talvik::RenameJournal::Begin(
        state, talvik::JournalKind::Rename, talvik::test::Steps(plan));
    round.BeginMilliseconds = talvik::test::MillisecondsSince(start);
    if (!journal) {
        std::fprintf(stderr, "%s\n", journal.Error().c_str());
        // If the journal cannot begin, every planned rename counts as failed and Milliseconds
        // stays 0.
        round.Failures = plan.size();
        return round;
    }
    const talvik::RunReport report
        = talvik::RunJournaledSteps(journal.Value(), talvik::test::RenamesIn(journal.Value()));
    // Each step that did not end Done is added to Failures after this.
    if (!journal.Value().Finish())
        round.Failures = plan.size();
    round.Milliseconds = talvik::test::MillisecondsSince(start);
    for (const talvik::StepResult& step : report.Steps)
        round.Failures += step.Outcome != talvik::StepOutcome::Done;
    round.Name = journal.Value().Name();
    return round;
}

} // namespace

int main()
{
    talvik::test::TempFolder temp;
    std::vector<PlannedRename> plan;
    for (int folder = 0; folder < Folders; ++folder) {
        const std::string relative = "tree/folder" + std::to_string(folder);
        temp.MakeFolder(relative);
        for (int file = 0; file < FilesPerFolder; ++file) {
            const std::string name = "file " + std::to_string(file) + ".txt";
            temp.MakeFile(relative + "/" + name);
            // Rows are numbered from 1 in plan order, so the last is 100,000. Each new name is the
            // old one with "译 " in front.
            plan.push_back({ plan.size() + 1, temp / relative, name, "译 " + name });
        }
    }
    const std::string state = temp / "state";

    std::vector<double> plain;
    std::vector<double> plainBack;
    std::vector<double> journaled;
    std::vector<double> begins;
    std::vector<double> undos;
    std::size_t failures = 0;
    long journalBytes = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Alternate which goes first, so neither always meets a warmer cache.
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 runs the plain loops first and round 1 runs the journal first, and so on.
            // Every round runs each side once.
            if ((turn + round) % 2 == 0) {
                const auto start = BenchClock::now();
                for (const PlannedRename& rename : plan)
                    failures += static_cast<bool>(RenameByPaths(rename));
                plain.push_back(talvik::test::MillisecondsSince(start));
                const auto back = BenchClock::now();
                // Each rename is undone, last first, so the journaled turn finds the original
                // names again.
                for (auto rename = plan.rbegin(); rename != plan.rend(); ++rename)
                    failures += static_cast<bool>(RenameByPaths(Reversed(*rename)));
                plainBack.push_back(talvik::test::MillisecondsSince(back));
                continue;
            }
            const JournalRound journal = RenameWithJournal(state, plan);
            failures += journal.Failures;
            journaled.push_back(journal.Milliseconds);
            begins.push_back(journal.BeginMilliseconds);
            struct stat status { };
            // The size of the shelved journal is read from the file system. A failed stat leaves
            // the earlier round's size in place.
            if (stat(talvik::ShelvedJournal { state, journal.Name }.Path().c_str(), &status) == 0)
                journalBytes = status.st_size;
            // The undo puts the names back for the next round.
            const auto start = BenchClock::now();
            const auto undone = talvik::UndoApply({ state, journal.Name });
            undos.push_back(talvik::test::MillisecondsSince(start));
            if (!undone) {
                std::fprintf(stderr, "%s\n", undone.Error().c_str());
                // The tree would still hold the new names, so the next round's renames could not
                // run; the benchmark ends here.
                return 1;
            }
            for (const talvik::EntryUndo& entry : undone.Value().Entries)
                failures += entry.Outcome != talvik::UndoOutcome::Undone;
        }
    }
    const double plainMedian = talvik::test::Median(plain);
    const double journaledMedian = talvik::test::Median(journaled);
    // Each side pushed exactly one time per round, so both vectors hold Rounds entries.
    for (int round = 0; round < Rounds; ++round)
        std::printf("round %d: renameat2_loop_ms %.1f rename_with_journal_ms %.1f\n", round,
            plain[static_cast<std::size_t>(round)], journaled[static_cast<std::size_t>(round)]);
    std::printf("renames %zu\n", plan.size());
    std::printf("failures %zu\n", failures);
    std::printf("journal_bytes %ld\n", journalBytes);
    std::printf("renameat2_loop_ms %.1f\n", plainMedian);
    std::printf("rename_with_journal_ms %.1f\n", journaledMedian);
    std::printf("journal_begin_ms %.1f\n", talvik::test::Median(begins));
    std::printf("renameat2_back_loop_ms %.1f\n", talvik::test::Median(plainBack));
    std::printf("undo_ms %.1f\n", talvik::test::Median(undos));
    // For example, 1,150 ms journaled against 1,000 ms plain prints 1.150.
    std::printf(
        "RATIO rename_with_journal_vs_without %.3f target 1.15\n", journaledMedian / plainMedian);
    std::printf("RATIO undo_vs_renameat2 %.3f target 1.3\n",
        talvik::test::Median(undos) / talvik::test::Median(plainBack));
    // The exit status reflects only the failures, never the ratios.
    return failures == 0 ? 0 : 1;
}
