#pragma once

#include "engine/applying/FolderFacts.h"
#include "engine/applying/NamePreview.h"
#include "engine/store/FileList.h"
#include "ui/jobs/BackgroundTask.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

// The checks of every row's new name against the other rows and the folders (two rows given one
// name, a name taken, one too long), run over the whole list off the window's thread a moment
// after the names last changed. Only the rows with a problem are kept: a million rows cost the
// window nothing but the problems found. The folders are listed once per list and again when
// asked (after an apply or an undo), when rows turn up in folders not listed yet, or when one of
// them changes on disk: they are watched, as long as there are not too many of them to watch.
class NameChecks : public QObject {
    Q_OBJECT
public:
    explicit NameChecks(std::shared_ptr<talvik::FileList> list, QObject* parent = nullptr);
    ~NameChecks() override;

    void SetNameTemplate(const std::string& nameTemplate);
    const std::string& NameTemplate() const { return Template; }

    // The names may have changed: checks again shortly. With `foldersChanged` the folders are
    // listed again first.
    void NamesChanged(bool foldersChanged = false);

    // A check is waiting or running.
    bool Busy() const { return Running || Waiting.isActive(); }

    // The rows of a list with a problem, by row number.
    using Problems = talvik::RowProblems;

    // Problems found by a check made elsewhere with the folders just listed (the one before an
    // apply's question): shown at once, and a check running now is not taken after them.
    void TakeProblems(talvik::ListGeneration generation, std::shared_ptr<const Problems> problems);

    // Lists of more folders than this are not watched: they are checked again before an apply.
    static constexpr std::size_t MostFoldersWatched = 4000;

signals:
    // A check of the list's `generation` ended: its problems replace the last ones.
    void Checked(talvik::ListGeneration generation, std::shared_ptr<const Problems> problems);

private:
    void StartCheck();
    void OnCheckEnded(std::uint64_t check, talvik::ListGeneration generation,
        std::shared_ptr<const talvik::FolderFacts> facts, std::shared_ptr<const Problems> problems);
    void WatchFolders(const talvik::FolderFacts& facts);

    std::shared_ptr<talvik::FileList> List;
    std::string Template;
    QTimer Waiting;
    bool Running = false;
    bool AgainAfterRun = false;
    bool ListFoldersAgain = true;
    std::shared_ptr<const talvik::FolderFacts> Facts;
    std::unique_ptr<BackgroundTask> Task;
    // Numbers the checks; problems taken from elsewhere make the running one's result stale.
    std::uint64_t LastCheck = 0;
    QFileSystemWatcher Watcher;
};
