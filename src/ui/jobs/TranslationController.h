#pragma once

#include "app/SettingsStore.h"
#include "engine/store/FileList.h"
#include "engine/translation/TranslationJob.h"
#include "ui/jobs/BackgroundTask.h"
#include "ui/jobs/CommandArbiter.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// What a translation run needs of the settings as they are now: its own copy, so settings saved
// while it runs never change under it.
talvik::ServiceAccess ServiceAccessOf(const talvik::SettingsStore& settings);

// Runs translations of the file list: "翻译" and "停止", and the box at the end of a run. The run
// works on the job's own worker thread; its progress and its end come back as posted calls, and
// the window stays fully usable meanwhile. A second "翻译" during a run starts no second one, and
// every "翻译" pressed during a run is answered by a box when it ends.
class TranslationController : public QObject {
    Q_OBJECT
public:
    // `chooseLanguageCodes` is the window's language step: it sets FromLang and ToLang of the
    // settings from its two lists.
    TranslationController(std::shared_ptr<talvik::FileList> list, talvik::SettingsStore& settings,
        std::function<void()> chooseLanguageCodes, QWidget* owner, const CommandArbiter& arbiter,
        talvik::JobTiming timing = {}, QObject* parent = nullptr,
        talvik::WorkerStarter startWorker = {});
    // Stops the run and waits for its worker.
    ~TranslationController() override;

    void StartTranslation();
    // Asks the run to stop and returns once it has.
    void StopTranslation();

    bool IsTranslating() const;

signals:
    // A run was started ("正在翻译...").
    void Started();
    // A block was finished: the list generation and the last row of the block.
    void Progress(const talvik::JobProgressMessage& progress);

private:
    void OnRunEnded(talvik::JobEnd end);

    std::shared_ptr<talvik::FileList> List;
    talvik::SettingsStore& Store;
    std::function<void()> ChooseLanguageCodes;
    QWidget* Owner;
    const CommandArbiter& Arbiter;
    bool StopRequested = false;
    // One box is owed to every "翻译" press of the run that is working.
    int EndBoxesOwed = 0;
    std::unique_ptr<talvik::TranslationJob> Job;
};
