#pragma once

#include "engine/store/Collection.h"
#include "engine/store/FileList.h"
#include "ui/jobs/BackgroundTask.h"
#include "ui/jobs/CommandArbiter.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// Lists folders into the file list: the folder button, drops and "清空". The list is emptied at
// once, on the window's thread, and the walk fills it on a thread of its own, so the window stays
// fluid while a folder of a million entries is walked and rows appear as they are found. A new
// folder or drop while a walk goes on replaces that list; the older walk stops at its next row.
class ListingController : public QObject {
    Q_OBJECT
public:
    ListingController(std::shared_ptr<talvik::FileList> list, QWidget* owner,
        CommandArbiter& arbiter, QObject* parent = nullptr);
    // Waits for the walks still going.
    ~ListingController() override;

    // The folder button: the picker "选择文件目录", then the folder listed as the list's root.
    // FolderChosen tells what the picker gave, an empty text when it was cancelled (the list then
    // stays as it is).
    void ChooseSourceFolder(bool includeSubfolders, bool includeFolderRows);
    // Dropped paths replace the list, each path a root walked as a folder.
    void ImportDroppedPaths(
        std::vector<std::string> paths, bool includeSubfolders, bool includeFolderRows);
    // "清空".
    void ClearList();

    // The newest walk has not ended yet.
    bool IsCollecting() const { return NewestRunning; }

signals:
    void FolderChosen(const QString& folder);
    // The newest walk has walked all its paths.
    void Finished();

private:
    void Walk(talvik::ListWalk walk);

    std::shared_ptr<talvik::FileList> List;
    QWidget* Owner;
    CommandArbiter& Arbiter;
    std::vector<std::unique_ptr<BackgroundTask>> Walks;
    int Newest = 0;
    bool NewestRunning = false;
};
