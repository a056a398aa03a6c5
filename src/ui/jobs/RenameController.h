#pragma once

#include "app/SettingsStore.h"
#include "engine/applying/Renaming.h"
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/store/FileList.h"
#include "platform/ManualResetEvent.h"
#include "ui/jobs/BackgroundTask.h"
#include "ui/jobs/CommandArbiter.h"
#include "ui/widgets/PacedCount.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Applies the new names and takes them back: "重命名", "另存为", Ctrl+Z, and the offer at start to
// undo an apply an earlier run left unfinished. One rename job runs at a time, on a thread of its
// own, so 100,000 renames never freeze the window; the count of rows done reaches the status bar
// at most once a frame, and the end comes back as a posted call. Closing stops the job after the
// entry it is renaming and waits for it, so its journal comes to a proper end.
class RenameController : public QObject {
    Q_OBJECT
public:
    // `journals` is the folder of rename journals (DefaultJournalFolder for the program).
    RenameController(std::shared_ptr<talvik::FileList> list, talvik::SettingsStore& settings,
        std::string journals, QWidget* owner, CommandArbiter& arbiter, QObject* parent = nullptr);
    ~RenameController() override;

    // "重命名": renames the listed entries where they are.
    void ApplyNamesInPlace();
    // "另存为": asks for a folder ("选择另存文件夹") and renames copies made there.
    void ApplyNamesToCopy(bool includeSubfolders);
    // Ctrl+Z: finds the apply to take back (off the window's thread), asks, and undoes it.
    void OfferUndo();
    // At start: reads the journals off the window's thread, then offers, one by one, to undo each
    // apply an earlier run left unfinished.
    void OfferInterruptedUndos();

    // Stops the job after the entry it is renaming and waits for it; its end is not reported.
    void StopAndWait();

    // An apply, an undo or the look-up before one is running.
    bool IsRenaming() const { return Running; }
    // The journals of unfinished applies are still being read at start.
    bool IsLookingForUnfinishedApplies() const { return Scanning; }

signals:
    // What the status bar's last part shows: the count of rows done.
    void StatusText(const QString& text);
    // An apply or an undo has ended: entries may have new names.
    void Renamed();
    // The check before an apply's question found these rows' new names cannot be given: the rows
    // to show red while the question counts them.
    void ProblemsFound(
        talvik::ListGeneration generation, std::shared_ptr<const talvik::RowProblems> problems);

private:
    // A job gets the stop it looks at and where it counts its rows, and gives back what runs on
    // the window's thread when it has ended.
    using JobWork = std::function<BackgroundTask::Call(
        const talvik::ManualResetEvent& stop, PacedCount& progress)>;
    void StartJob(JobWork job);
    // The job has ended or was stopped: the arbiter hears of it.
    void JobOver();

    using ApplyStep = std::function<talvik::ApplyResult(const talvik::ApplyOptions& options)>;
    // Finds the rows of a list whose new names cannot be given, off the window's thread.
    using FindProblems = std::function<talvik::RowProblems(talvik::ListGeneration generation)>;
    // Checks the new names first; when some cannot be given, asks once whether to rename the
    // rest, and then applies, unless `command` may no longer run by then.
    void CheckThenApply(Command command, FindProblems find, ApplyStep apply);
    void StartApply(ApplyStep apply);
    void OnApplyEnded(const talvik::ApplyResult& result, talvik::ListGeneration generation);
    using UndoLookup = talvik::Result<std::optional<talvik::ApplyToUndo>>;
    void AskToUndo(const UndoLookup& found);
    void StartUndo(const talvik::ShelvedJournal& apply);
    void OfferNextInterruptedUndo();

    std::shared_ptr<talvik::FileList> List;
    talvik::SettingsStore& Settings;
    const std::string Journals;
    QWidget* Owner;
    CommandArbiter& Arbiter;

    std::shared_ptr<talvik::ManualResetEvent> Stop = std::make_shared<talvik::ManualResetEvent>();
    std::unique_ptr<BackgroundTask> Task;
    bool Running = false;
    // Numbers the jobs, so the end of one that was stopped and waited for is not taken for a
    // later one's.
    std::uint64_t CurrentJob = 0;

    // The last apply of this session that renamed anything: its journal, and the list it worked
    // on, whose rows an undo of it marks.
    struct AppliedJournal {
        talvik::ShelvedJournal Journal;
        talvik::ListGeneration Generation;
    };
    std::optional<AppliedJournal> LastApply;

    // Unfinished applies found at start and not yet offered.
    std::deque<talvik::InterruptedJournal> InterruptedOffers;
    std::unique_ptr<BackgroundTask> Scan;
    bool Scanning = false;
};
