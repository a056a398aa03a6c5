#pragma once

#include "app/SettingsStore.h"
#include "engine/store/FileList.h"
#include "engine/translation/TranslationJob.h"
#include "ui/jobs/CommandArbiter.h"
#include "ui/jobs/LanguageCodes.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class FileDropTarget;
class FileGrid;
class FileGridModel;
class ListingController;
class NameChecks;
class PartStatusBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RenameController;
class TranslationController;
class rg_shzhchk;

// The main window: the folder row, the two language lists, the translate and stop buttons, the
// grid of the file list and the status bar. It lays them out and forwards each handler to the
// job it belongs to: listing (the folder button, drops, "清空"), translating ("翻译", "停止") and
// renaming ("重命名", "另存为", Ctrl+Z, the offer at start); language choices go to the settings.
// Closing it ends the program, also while a job runs.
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
    static constexpr int MemoryCommand = 20005;

    // The settings it loads, saves and runs with; the pauses of translation runs (tests and
    // measurements shorten them).
    explicit rg_wdzhchk(talvik::SettingsStore& settings, talvik::JobTiming timing = {});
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
    // Shows the popup menu at a place on the screen, as the right button and the Menu key do.
    void ShowGridMenu(const QPoint& at);
    // Ctrl+Z outside a cell editor: offers to undo the newest apply.
    void OnUndoKey();
    // Shows a translation run's progress: the last row of the block just finished.
    void PreviewMessage(const talvik::JobProgressMessage& progress);

    // The steps behind the buttons and the menu.
    void ChooseSourceFolder();
    void ImportDroppedPaths(const std::vector<std::string>& paths);
    void StartTranslation();
    void StopTranslation();
    // The languages the two lists show, as the codes a run is given.
    LanguageCodes ChosenLanguages() const;
    void OpenSettings();
    void ApplyNamesInPlace();
    void ApplyNamesToCopy();

    // The list the grid shows.
    const std::shared_ptr<talvik::FileList>& FileStore() const { return List; }
    QString StatusPartText(int part) const;
    bool IsCollecting() const;
    bool IsTranslating() const;
    // An apply or an undo is running.
    bool IsRenaming() const;
    // The checks of the new names are waiting or running.
    bool IsCheckingNames() const;
    // The journals of applies an earlier run left unfinished are still being read.
    bool IsLookingForUnfinishedApplies() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void CreateStatusBar();
    void CreateJobs(talvik::JobTiming timing);
    void FillLanguageLists();
    void SelectStoredLanguage(QComboBox* list, const std::string& storedIndex);
    // The new names follow the template of the settings as they are now.
    void ShowNameTemplate();
    void SetStatusPart(int part, const QString& text);

    talvik::SettingsStore& Settings;
    // While the window lives, every change of the settings reaches what shows them.
    talvik::SettingsStore::Subscription SettingsWatch;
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
    rg_shzhchk* SettingsWindow = nullptr;
    FileDropTarget* DropTarget = nullptr;

    // What may run alongside what: the jobs tell it when they begin and end. The jobs are ended
    // (and their workers gone) before the grid they write to.
    CommandArbiter Arbiter;
    ListingController* Listing = nullptr;
    TranslationController* Translation = nullptr;
    RenameController* Renaming = nullptr;
    NameChecks* Checks = nullptr;
};
