/*
 * Every command first goes through the arbiter, so a refused command lists nothing. Then a walk
 * from the core runs in a BackgroundTask of its own. Each walk gets a number, and only the newest
 * walk's end clears NewestRunning and emits Finished. Older tasks stay in Walks until they have
 * returned.
 */
#include "ui/jobs/ListingController.h"

#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Prompts.h"

#include <algorithm>
#include <utility>

ListingController::ListingController(std::shared_ptr<talvik::FileList> list, QWidget* owner,
    CommandArbiter& arbiter, QObject* parent)
    : QObject(parent)
    , List(std::move(list))
    , Owner(owner)
    , Arbiter(arbiter)
{
}

// Destroying Walks destroys each BackgroundTask, and each one waits for its walk to return.
ListingController::~ListingController() = default;

void ListingController::ChooseSourceFolder(bool includeSubfolders, bool includeFolderRows)
{
    // Asked before the picker opens, so a refused command shows no dialog.
    if (!Arbiter.MayRun(Command::ChooseFolder, Owner))
        return;
    const QString folder = Prompts::ChooseFolder({ Owner, QString::fromUtf8("选择文件目录") });
    emit FolderChosen(folder);
    // A cancelled picker still reports its empty text, but the list is left as it was.
    if (!folder.isEmpty())
        Walk(talvik::BeginChooseSourceFolder(
            *List, TextBytes(folder), includeSubfolders, includeFolderRows));
}

void ListingController::ImportDroppedPaths(
    std::vector<std::string> paths, bool includeSubfolders, bool includeFolderRows)
{
    if (Arbiter.MayRun(Command::DropFiles, Owner))
        Walk(talvik::BeginImportDroppedPaths(
            *List, std::move(paths), includeSubfolders, includeFolderRows));
}

void ListingController::ClearList()
{
    if (Arbiter.MayRun(Command::ClearList, Owner))
        talvik::ClearList(*List);
}

void ListingController::Walk(talvik::ListWalk walk)
{
    // Walks that have ended are let go; one still walking an older list stops at its next row.
    std::erase_if(
        Walks, [](const std::unique_ptr<BackgroundTask>& task) { return task->Returned(); });
    // Example: walk 1 is still going when walk 2 starts, so Newest is 2. When walk 1 ends, its
    // posted call sees 1 != 2 and does nothing, so NewestRunning stays true until walk 2 ends.
    const int walkNumber = ++Newest;
    NewestRunning = true;
    Walks.push_back(std::make_unique<BackgroundTask>(this,
        [list = List, walk = std::move(walk), walkNumber, this](const BackgroundTask::Post& post) {
            try {
                walk();
            } catch (...) {
                // Out of memory while walking: the list keeps the rows added so far.
            }
            post([this, walkNumber] {
                if (walkNumber != Newest)
                    return;
                NewestRunning = false;
                emit Finished();
            });
        }));
}
