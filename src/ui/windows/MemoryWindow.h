#pragma once

#include "engine/memory/MemoryPages.h"
#include "engine/memory/SharedMemory.h"
#include "ui/jobs/BackgroundTask.h"

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MemoryEntryModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The window "翻译记忆": the entries of the translation memory, a page at a time, with a filter
// box that finds text in any of their columns, and the deletion of the selected entries after a
// question. The memory is read off the window's thread, one piece of work at a time (opening it
// reads it whole, and a filter reads every entry it does not find), so a memory of a million
// entries never stalls the window.
class MemoryWindow : public QDialog {
    Q_OBJECT
public:
    // How long the filter waits after the last key before it reads the memory.
    static constexpr int FilterPauseMs = 250;

    MemoryWindow(std::shared_ptr<talvik::SharedMemory> memory, QWidget* owner = nullptr);
    // Waits for the piece of work that runs.
    ~MemoryWindow() override;

    // Shows the window modally over `owner`, listing the first page; returns when it has closed.
    static void Open(std::shared_ptr<talvik::SharedMemory> memory, QWidget* owner);

    // Lists the first page of the entries that show the filter's text.
    void ListEntries();
    // Lists the next page after the entries listed.
    void OnMoreClicked();
    // Asks, then deletes the selected entries.
    void OnDeleteClicked();

    // A read or a deletion is waiting, running, or its result is on its way.
    bool IsBusy() const;
    const MemoryEntryModel& Entries() const { return *Model; }

private:
    using Work = std::function<void(talvik::TranslationMemory&, const BackgroundTask::Post&)>;

    void CreateControls();
    // Runs a read of a page; a newer read waiting replaces an older one, and a new list stops
    // the reads of the one before.
    void ReadPage(talvik::MemoryPageRequest request, bool append);
    void ShowPage(std::uint64_t list, bool append, talvik::Result<talvik::MemoryPage> page);
    void Delete(std::vector<talvik::MemoryEntryKey> keys);
    void ShowDeleted(
        const std::vector<talvik::MemoryEntryKey>& keys, talvik::Result<std::size_t> deleted);
    // Starts the work waiting, deletions first, once none runs.
    void StartWaiting();
    void ShowState(const QString& text);
    void UpdateButtons();

    std::shared_ptr<talvik::SharedMemory> Memory;
    MemoryEntryModel* Model = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QTableView* EntryView = nullptr;
    QLabel* StateLabel = nullptr;
    QPushButton* MoreButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QTimer FilterPause;

    // The filter of the list shown, and whether more entries follow its last row.
    std::string ShownFilter;
    bool MoreToList = false;
    // Counts the lists begun, so that a page read for a list replaced since is dropped.
    std::uint64_t ListNumber = 0;
    // Set when the list read last is replaced by another; the reads of that list look at it.
    std::shared_ptr<talvik::ManualResetEvent> ListStop;
    std::optional<Work> WaitingRead;
    std::optional<Work> WaitingDelete;
    std::unique_ptr<BackgroundTask> Running;
    // Pieces of work scheduled whose results have not been shown yet.
    int Outstanding = 0;
};
