#include "engine/journal/InterruptedJournals.h"

#include "engine/journal/JournalFolder.h"
#include "engine/journal/JournalTrust.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace talvik {

namespace {

struct JournalState {
    JournalFile File;
    // Read in full only when its last line is not "end" and no running program is writing it.
    std::optional<ParsedJournal> Parsed;
    std::optional<JournalKind> Kind;
    std::string Undoes;
    bool Finished = false;
    bool Running = false;
};

Result<std::vector<JournalState>> ReadStates(const std::string& folder)
{
    std::vector<JournalState> states;
    for (const JournalFile& file : ListJournals(folder)) {
        if (auto trusted = OpenTrustedJournal(ShelvedJournal { folder, file.Name }.Path());
            !trusted)
            return Result<std::vector<JournalState>>::Failure(trusted.Error());
        const JournalSummary summary = ReadJournalSummary({ folder, file.Name });
        JournalState state { file, std::nullopt, summary.Kind, summary.Undoes,
            summary.EndsWithEnd };
        state.Running
            = !state.Finished && IsLockedElsewhere(ShelvedJournal { folder, file.Name }.Path());
        if (!state.Finished && !state.Running) {
            if (auto parsed = ReadJournal({ folder, file.Name })) {
                state.Kind = parsed.Value().Kind;
                state.Undoes = parsed.Value().Undoes;
                state.Finished = parsed.Value().Finished;
                state.Parsed = std::move(parsed.Value());
            }
        }
        states.push_back(std::move(state));
    }
    return states;
}

std::size_t CountDone(const ParsedJournal& journal)
{
    return static_cast<std::size_t>(std::count_if(journal.Records.begin(), journal.Records.end(),
        [](const EntryRecord& record) { return record.Kind == RecordKind::Done; }));
}

} // namespace

Result<std::vector<InterruptedJournal>> FindInterruptedJournals(const std::string& folder)
{
    if (auto trusted = CheckJournalFolder(folder); !trusted)
        return Result<std::vector<InterruptedJournal>>::Failure(trusted.Error());
    auto read = ReadStates(folder);
    if (!read)
        return Result<std::vector<InterruptedJournal>>::Failure(read.Error());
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
        if (state.Finished)
            undone.insert(state.Undoes);
    }

    std::vector<InterruptedJournal> found;
    for (const JournalState& state : states) {
        if (state.Finished || state.Running || !state.Parsed || !state.Kind)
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
        found.push_back({ { folder, name }, { folder, apply }, *state.Kind, state.Parsed->Started,
            state.Parsed->Plan.size(), CountDone(*state.Parsed) });
    }
    return found;
}

} // namespace talvik
