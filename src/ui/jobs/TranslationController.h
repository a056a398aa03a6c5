#pragma once

#include "app/SettingsStore.h"
#include "engine/memory/SharedMemory.h"
#include "engine/store/FileList.h"
#include "engine/translation/TranslationJob.h"
#include "ui/jobs/BackgroundTask.h"
#include "ui/jobs/CommandArbiter.h"
#include "ui/jobs/LanguageCodes.h"
#include "ui/widgets/CallChannel.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Runs translations of the file list: "翻译" and "停止", and the box at the end of a run. The run
// works on the job's own worker thread; its progress and its end come back as posted calls, and
// the window stays fully usable meanwhile. A second "翻译" during a run starts no second one, and
// every "翻译" pressed during a run is answered by a box when it ends.
//
// A run asks the translation memory first and keeps what the service gives in it; a correction
// the user types over a translation the row got from the service or the memory is kept there too,
// and wins over the service's text next time, while text typed into a row without such a
// translation is for this list alone. A target converted on this machine (Traditional ⇄
// Simplified, romanisation) needs no credentials and no memory.
class TranslationController : public QObject {
    Q_OBJECT
public:
    TranslationController(std::shared_ptr<talvik::FileList> list, talvik::SettingsStore& settings,
        QWidget* owner, CommandArbiter& arbiter, talvik::JobTiming timing = {},
        QObject* parent = nullptr, talvik::WorkerStarter startWorker = {});
    // Stops the run and waits for its worker.
    ~TranslationController() override;

    // Translates the list between the languages the lists show now.
    void StartTranslation(const LanguageCodes& languages);
    // Asks the run to stop and returns once it has.
    void StopTranslation();

    bool IsTranslating() const;

    // The user typed a translation into the row: when it corrects one the service or the memory
    // gave, it is kept in the memory as theirs, for the languages and provider of the run that
    // translated the list (else `shown`, the lists' languages now), off the window's thread.
    void OnTranslationEdited(std::size_t row, const LanguageCodes& shown);

    // Every correction handed to the memory has been written (or has failed).
    bool CorrectionsStored() const;

    // The translation memory the runs and the corrections use, opened when first needed.
    const std::shared_ptr<talvik::SharedMemory>& Memory() const { return MemoryInUse; }

signals:
    // A run was started ("正在翻译...").
    void Started();
    // A block was finished: the list generation and the last row of the block.
    void Progress(const talvik::JobProgressMessage& progress);

private:
    void OnRunEnded(const talvik::JobOutcome& outcome);

    std::shared_ptr<talvik::FileList> List;
    talvik::SettingsStore& Store;
    QWidget* Owner;
    CommandArbiter& Arbiter;
    // What the run's worker reports comes back through it.
    CallChannel Back;
    bool StopRequested = false;
    // One box is owed to every "翻译" press of the run that is working.
    int EndBoxesOwed = 0;
    std::shared_ptr<talvik::SharedMemory> MemoryInUse;
    // The languages and provider of the last run of the service, and the list it worked on: a
    // correction of one of its rows is kept for them.
    struct RunLanguages {
        talvik::ListGeneration Generation;
        talvik::MemoryScope Scope;
    };
    std::optional<RunLanguages> LastRun;
    // Writes the corrections queued in the memory, off the window's thread; one task at a time.
    void StoreCorrections();
    std::unique_ptr<BackgroundTask> CorrectionTask;
    std::unique_ptr<talvik::TranslationJob> Job;
};
