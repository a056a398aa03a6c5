/*
 * Picks out, at start, the journals cut off before their end. ReadStates reads each journal's
 * header and end, and tallies only those neither ended nor held by a running program. The first
 * pass, oldest first, notes the applies, the newest undo of each and whether it ended. The second
 * keeps each cut-off journal that stands for an apply not yet undone and not marked as kept.
 */
#include "engine/journal/InterruptedJournals.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalTally_p.h"
#include "engine/journal/JournalTrust_p.h"
#include "platform/FileLock.h"

#include <map>
#include <optional>
#include <set>

namespace talvik {

namespace {

// Kind and Undoes come from the header, then from the tally when there is one; Finished is the
// "end" line, or else the tally's own verdict.
struct JournalState {
    JournalFile File;
    // Counted only when its last line is not "end" and no running program is writing it.
    std::optional<JournalTally> Tally;
    std::optional<JournalKind> Kind;
    std::string Undoes;
    bool Finished = false;
    bool Running = false;
};

Result<std::vector<JournalState>> ReadStates(
    const std::string& folder, std::vector<std::string>& passedOver)
{
    std::vector<JournalState> states;
    for (const JournalFile& file : ListJournals(folder)) {
        const ShelvedJournal journal { folder, file.Name };
        // One journal that is not this user's own fails the whole scan, before anything is
        // offered.
        if (auto trusted = OpenTrustedJournal(journal.Path()); !trusted)
            return Result<std::vector<JournalState>>::Failure(trusted.Error());
        const JournalSummary summary = ReadJournalSummary(journal);
        JournalState state { file, std::nullopt, summary.Kind, summary.Undoes, summary.EndsWithEnd,
            false };
        // Only an unfinished journal is checked for a lock; an ended one is never reported as
        // running.
        state.Running = !state.Finished && IsLockedElsewhere(journal.Path());
        if (!state.Finished && !state.Running) {
            auto tally = ReadJournalTally(journal);
            if (!tally) {
                // A journal whose tally fails is left out of the states entirely, so it counts
                // neither as an apply nor as an undo.
                passedOver.push_back(tally.Error());
                continue;
            }
            state.Kind = tally.Value().Kind;
            state.Undoes = tally.Value().Undoes;
            state.Finished = tally.Value().Finished;
            state.Tally = std::move(tally.Value());
        }
        states.push_back(std::move(state));
    }
    return states;
}

} // namespace

Result<InterruptedScan> FindInterruptedJournals(const std::string& folder)
{
    if (auto trusted = CheckJournalFolder(folder); !trusted)
        return Result<InterruptedScan>::Failure(trusted.Error());
    RemoveLeftoverTemporaries(folder);
    InterruptedScan scan;
    auto read = ReadStates(folder, scan.PassedOver);
    if (!read)
        return Result<InterruptedScan>::Failure(read.Error());
    const std::vector<JournalState>& states = read.Value();
    std::set<std::string> applies;
    std::set<std::string> undone;
    std::map<std::string, std::string> latestUndo;
    for (const JournalState& state : states) {
        if (state.Kind == JournalKind::Rename || state.Kind == JournalKind::Copy)
            applies.insert(state.File.Name);
        if (state.Kind != JournalKind::Undo)
            continue;
        latestUndo[state.Undoes] = state.File.Name;
        // An undo that came to its end has nothing left unfinished, though it may have left
        // entries for a later undo; Ctrl+Z offers those.
        if (state.Finished)
            undone.insert(state.Undoes);
        else
            undone.erase(state.Undoes);
    }

    for (const JournalState& state : states) {
        if (state.Finished || state.Running || !state.Tally || !state.Kind)
            continue;
        const std::string& name = state.File.Name;
        const std::string apply = state.Kind == JournalKind::Undo ? state.Undoes : name;
        const auto undo = latestUndo.find(apply);
        // An undo that was cut off stands for its apply; only the newest undo of it counts.
        const bool standsForApply
            = undo == latestUndo.end() ? state.Kind != JournalKind::Undo : undo->second == name;
        if (!standsForApply || !applies.contains(apply) || undone.contains(apply)
            || IsKeptWithoutUndo({ folder, name }))
            continue;
        scan.Journals.push_back({ { folder, name }, { folder, apply }, *state.Kind,
            state.Tally->Started, state.Tally->Entries, state.Tally->DoneEntries });
    }
    return scan;
}

} // namespace talvik
