#include "ui/jobs/FolderCollector.h"

#include "engine/store/Collection.h"
#include "platform/PathText.h"

#include <QMetaObject>

#include <algorithm>
#include <system_error>

FolderCollector::FolderCollector(std::shared_ptr<talvik::FileList> list, QObject* parent)
    : QObject(parent)
    , List(std::move(list))
{
}

FolderCollector::~FolderCollector()
{
    for (Walk& walk : Walks)
        walk.Thread.join();
}

void FolderCollector::Collect(
    std::vector<std::string> paths, bool includeSubfolders, bool includeFolderRows)
{
    JoinEndedWalks();
    const talvik::ListGeneration generation = List->Clear();
    auto done = std::make_shared<std::atomic<bool>>(false);
    NewestDone = done;
    auto walk = [this, list = List, generation, paths = std::move(paths), includeSubfolders,
                    includeFolderRows, done] {
        try {
            // As the core's own drop import does, but on the generation made above: every path
            // is a root of the list, so that "另存为" knows what to copy.
            for (const std::string& path : paths) {
                list->AddRoot(generation, talvik::TrimTrailingSlashes(path));
                talvik::CollectFolder(
                    *list, generation, path, includeSubfolders, includeFolderRows);
            }
        } catch (...) {
            // Out of memory while walking: the list keeps the rows added so far.
        }
        done->store(true);
        // Queued: runs on the user-interface thread, or never when this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, done] { OnWalkEnded(done); }, Qt::QueuedConnection);
    };
    Walks.reserve(Walks.size() + 1);
    try {
        std::thread thread(walk);
        Walks.push_back({ std::move(thread), done });
    } catch (const std::system_error&) {
        // No thread to be had: walk here, with the window waiting.
        walk();
    }
}

bool FolderCollector::IsCollecting() const
{
    return NewestDone && !NewestDone->load();
}

void FolderCollector::JoinEndedWalks()
{
    const auto ended = std::stable_partition(
        Walks.begin(), Walks.end(), [](const Walk& walk) { return !walk.Done->load(); });
    for (auto walk = ended; walk != Walks.end(); ++walk)
        walk->Thread.join();
    Walks.erase(ended, Walks.end());
}

void FolderCollector::OnWalkEnded(const std::shared_ptr<std::atomic<bool>>& done)
{
    JoinEndedWalks();
    if (done == NewestDone)
        emit Finished();
}
