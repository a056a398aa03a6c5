#pragma once

#include "engine/store/FileList.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Lists folders into the file list on a thread of its own, so that the window stays fluid while a
// folder of a million entries is walked; the rows appear in the grid as they are found. Each
// collection empties the list first (on the caller's thread), which starts a new generation:
// a collection still walking from before can then add nothing more.
class FolderCollector : public QObject {
    Q_OBJECT
public:
    explicit FolderCollector(std::shared_ptr<talvik::FileList> list, QObject* parent = nullptr);
    // Waits for the walks still going.
    ~FolderCollector() override;

    // Replaces the list by the rows of every path in turn, each walked as a folder.
    void Collect(std::vector<std::string> paths, bool includeSubfolders, bool includeFolderRows);

    // True while the newest collection is still walking.
    bool IsCollecting() const;

signals:
    // The newest collection has walked all its paths.
    void Finished();

private:
    struct Walk {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };

    // Joins the walks that have ended; runs on the user-interface thread.
    void JoinEndedWalks();
    void OnWalkEnded(const std::shared_ptr<std::atomic<bool>>& done);

    std::shared_ptr<talvik::FileList> List;
    std::vector<Walk> Walks;
    std::shared_ptr<std::atomic<bool>> NewestDone;
};
