#pragma once

#include "engine/applying/Renaming.h"
#include "engine/journal/ApplyToUndo.h"
#include "engine/journal/InterruptedJournals.h"
#include "engine/store/FileList.h"
#include "engine/translation/TranslationJob.h"

#include <QMainWindow>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BackgroundTask;
class FileDropTarget;
class FileGrid;
class FileGridModel;
class FolderCollector;
class PartStatusBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class RenameRunner;
class rg_shzhchk;

// The main window: the folder row, the two language lists, the translate and stop buttons, the
// grid of the file list and the status bar. Its handlers only hand work on: folders and drops to
// the collection, the buttons to the translation job, language choices to the configuration
// file, the menu's "重命名" and "另存为" and Ctrl+Z to a rename job on a thread of its own. A
// command that would disturb the job that runs is refused with a word on why. Closing it ends
// the program, also while a translation or a rename job runs.
class rg_wdzhchk : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 940;
    static constexpr int DesignHeight = 490;
    static constexpr int StatusParts = 5;
    static constexpr const char* Caption = "Talvik工具";

    // Popup menu commands of the grid.
    static constexpr int RenameCommand = 20001;
    static constexpr int SaveAsCommand = 20002;
    static constexpr int SettingsCommand = 20003;
    static constexpr int ClearCommand = 20004;

    // The pauses of translation runs; tests and measurements shorten them.
    explicit rg_wdzhchk(talvik::JobTiming timing = {});
    ~rg_wdzhchk() override;

    // Creates the window at its design size and shows it, then runs OnMainWindowCreated (which
    // may open the settings window modally); reports whether the window exists.
    bool CreateMainWindow();

    void OnMainWindowCreated();
    void OnMainWindowResized();
    void OnButtonClicked();
    void OnLanguageChosen();
    void OnFilesDropped(const std::vector<std::string>& paths);
    void OnMenuCommand(int id);
    // Shows the popup menu at the pointer; a chosen command reaches OnMenuCommand afterwards.
    void OnGridRightButtonUp();
    // Ctrl+Z outside a cell editor: offers to undo the last apply.
    void OnUndoKey();
    // Sees every event of the grid before the grid does; shows the translation progress.
    bool PreviewMessage(QObject* watched, QEvent* event);

    // The steps behind the buttons and the menu.
    void ChooseSourceFolder();
    void ImportDroppedPaths(const std::vector<std::string>& paths);
    void StartTranslation();
    void StopTranslation();
    void ResolveLanguageCodes();
    void OpenSettings();
    // "重命名" and "另存为": the new names are applied on a thread of their own.
    void ApplyNamesInPlace();
    void ApplyNamesToCopy(const std::string& chosenFolder);
    // Finds the newest apply (on the rename job's thread), asks whether to undo it, and does it.
    void OfferUndo();
    // Offers, one by one, to undo the applies that an earlier run of the program left unfinished.
    void OfferInterruptedUndos();

    // The list the grid shows.
    const std::shared_ptr<talvik::FileList>& FileStore() const { return List; }
    QString StatusPartText(int part) const;
    bool IsCollecting() const;
    bool IsTranslating() const;
    // An apply or an undo is running.
    bool IsRenaming() const;
    // The journals of applies an earlier run left unfinished are still being read.
    bool IsLookingForUnfinishedApplies() const { return LookingForUnfinished; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void CreateStatusBar();
    void FillLanguageLists();
    void SelectStoredLanguage(QComboBox* list, const std::string& storedIndex);
    void SetStatusPart(int part, const QString& text);
    void Collect(std::vector<std::string> paths);
    void WatchTranslationEnd();
    // What a command must not run alongside.
    enum class Clash {
        Renaming, // a rename job: nothing may change the list or start another job
        RenamingOrTranslating, // an apply or an undo must not meet a translation either
    };
    // Why a command cannot run now; nothing when it can.
    const char* RefusalReason(Clash clash) const;
    // Shows why the command cannot run now; true when it was refused.
    bool RefusedNow(Clash clash);
    void ShowNotice(const QString& text, bool error = false);

    using ApplyStep = std::function<talvik::ApplyResult(const talvik::ApplyOptions& options)>;
    void StartApply(ApplyStep apply);
    void OnApplyEnded(const talvik::ApplyResult& result, talvik::ListGeneration generation);
    void ShowApplyOutcome(const talvik::ApplyResult& result);
    using UndoLookup = talvik::Result<std::optional<talvik::ApplyToUndo>>;
    void AskToUndo(const std::string& folder, const UndoLookup& found);
    void StartUndo(const std::string& folder, const std::string& apply);
    void OfferNextInterruptedUndo();

    std::shared_ptr<talvik::FileList> List;

    QLabel* PathLabel = nullptr;
    QLineEdit* FolderBox = nullptr;
    QPushButton* BrowseButton = nullptr;
    QCheckBox* SubfoldersCheck = nullptr;
    PartStatusBar* StatusBar = nullptr;
    QCheckBox* FolderNamesCheck = nullptr;
    QComboBox* SourceLanguageBox = nullptr;
    QComboBox* TargetLanguageBox = nullptr;
    QLabel* ArrowLabel = nullptr;
    QPushButton* TranslateButton = nullptr;
    QPushButton* StopButton = nullptr;
    FileGrid* Grid = nullptr;
    FileGridModel* GridModel = nullptr;
    rg_shzhchk* Settings = nullptr;
    FileDropTarget* DropTarget = nullptr;
    FolderCollector* Collector = nullptr;

    // The run's state. The job is destroyed (and its worker ended) before the grid it posts to.
    bool StopRequested = false;
    // One message box is owed to every "翻译" press of the run that is working.
    int EndBoxesOwed = 0;
    QTimer* EndWatch = nullptr;
    std::unique_ptr<talvik::TranslationJob> Job;

    // Applies and undos; one at a time.
    RenameRunner* Renamer = nullptr;
    // The last apply of this session that renamed anything: its journal, and the list it worked
    // on, whose rows an undo of it marks.
    struct AppliedJournal {
        std::string Journal;
        talvik::ListGeneration Generation;
    };
    std::optional<AppliedJournal> LastApply;
    // Unfinished applies found at start and not yet offered.
    std::deque<talvik::InterruptedJournal> InterruptedOffers;
    std::string InterruptedFolder;
    std::unique_ptr<BackgroundTask> InterruptedScan;
    bool LookingForUnfinished = false;
};
