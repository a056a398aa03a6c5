#pragma once

#include "engine/journal/RenameJournal.h"
#include "platform/EntryQuery.h"
#include "platform/FileDescriptor.h"
#include "platform/ManualResetEvent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace talvik {

// The one way the steps of a journal's plan are done, by the apply ("重命名", the rename step of
// "另存为") and by the undo alike. Each step works in its journaled folder, opened from the root
// without following a link and checked to be the folder the journal names before anything in it is
// renamed; the rename is made relative to that open folder and never replaces an entry. Each
// step's outcome is recorded in the journal before the next step starts, and a stop never comes
// while an entry is between its steps (a rename through a temporary name, the exchanges of a
// cycle), so no entry is left half way.

enum class StepOutcome { NotReached, Done, Failed, Skipped, WentBack, Blocked };

struct StepResult {
    StepOutcome Outcome = StepOutcome::NotReached;
    std::error_code Error; // for Failed, WentBack and Blocked
};

struct RunReport {
    // One result a step, in plan order.
    std::vector<StepResult> Steps;
    // Why the journal could not record a step; the run stopped at that step, whose result is in
    // Steps at UnrecordedAt (it was done all the same).
    std::string JournalError;
    std::size_t UnrecordedAt = 0;
    // A stop came before every step was done; the journal is left as it is, without its end.
    bool Stopped = false;
    // The caller ended the run (Recorded said so) before every step was done.
    bool Ended = false;
};

// A folder a step works in, open and checked.
struct OpenedFolder {
    std::string Path;
    FileDescriptor Descriptor;
    // What the folder was when it was opened, before a step renamed anything in it.
    EntryInfo Info;
    // Numbers the opening: a folder opened again since the caller last looked may have changed.
    std::uint64_t Opening = 0;
};

// What a folder must be for the steps to work in it.
struct FolderCheck {
    // When the journal was made: a folder made since is not the one it names.
    std::uint64_t Begun = 0;
};

// The folders the steps work in. The steps of one folder follow each other, so the last one opened
// stays open and its steps act through it: were the folder moved away meanwhile and another put
// at its path, they still rename in the folder that was checked, never in the newcomer. A step
// that renames the folder, or one above it, closes it, since its path then leads elsewhere.
class StepFolders {
public:
    explicit StepFolders(FolderCheck check = {});

    // The open folder of `entry`: its path opened from the root without a link, and the folder the
    // journal identifies, when it names one (a journal of the first version names none). Fails
    // with ESTALE when something else stands at the path now, ELOOP for a link in it, EINVAL for
    // a path that is not absolute or holds NUL, or why it cannot be opened.
    [[nodiscard]] std::error_code Open(const JournalEntry& entry, const OpenedFolder*& folder);

    // A step renamed `rename.From` in `rename.Folder`: a folder open at or below it is closed.
    void Renamed(const PlannedRename& rename);

    // What the last Open found at the path, when it could open something there: for a refusal
    // with ESTALE, the folder that stands there instead.
    const EntryInfo* Found() const;

private:
    FolderCheck Check;
    OpenedFolder Current;
    std::error_code CurrentError;
    bool HaveCurrent = false;
};

// Gives a step's results: one for the step at `position`, and where the step after it is
// exchanged with it, one for that step as well. `results` holds a result for every step.
using StepCall = std::function<void(
    std::size_t position, StepFolders& folders, std::vector<StepResult>& results)>;

// Told after each recorded step: how many are finished, of how many.
using RunProgress = std::function<void(std::size_t finished, std::size_t total)>;

struct StepRun {
    RunProgress Progress;
    const ManualResetEvent* Stop = nullptr;
    // Told of each step's result once it is recorded; false ends the run there.
    std::function<bool(std::size_t position, const StepResult& result)> Recorded;
    FolderCheck Check;
};

// Runs every step of the journal's plan through `step`, recording each result. Does not finish the
// journal: an apply and an undo end it each in their own way.
RunReport RunJournaledSteps(RenameJournal& journal, const StepCall& step, const StepRun& run = {});

// No error when a planned rename names one entry of an absolute folder; else EINVAL for a name that
// is not one entry's (empty, ".", "..", with "/" or NUL) or a folder that holds a NUL byte, ENOENT
// for a folder that is not absolute.
[[nodiscard]] std::error_code CheckPlanned(const PlannedRename& rename);

} // namespace talvik
