/*
 * A single-shot timer turns a burst of NamesChanged calls into one StartCheck. The check runs in
 * one BackgroundTask at a time, and a change during a run sets AgainAfterRun so the timer starts
 * again when it ends. The folder facts a check returns are kept and handed to the next check
 * unless a relisting was asked for. New facts retarget the watcher, whose changes ask for a
 * relisting. LastCheck numbers the checks, so a result that TakeProblems has superseded is not
 * emitted.
 */
#include "ui/jobs/NameChecks.h"

#include "ui/widgets/DisplayText.h"

#include <QSet>
#include <QStringList>

#include <utility>

namespace {

// Checks wait this long after the last change, so a run's blocks or a burst of edits cost one.
constexpr int QuietMs = 250;

} // namespace

NameChecks::NameChecks(std::shared_ptr<talvik::FileList> list, QObject* parent)
    : QObject(parent)
    , List(std::move(list))
{
    // Each start() restarts the wait. Ten edits 50 ms apart give one check, 250 ms after the last.
    Waiting.setSingleShot(true);
    Waiting.setInterval(QuietMs);
    connect(&Waiting, &QTimer::timeout, this, &NameChecks::StartCheck);
    // Another program made, removed or renamed an entry: a name may be taken, or free again.
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, [this] { NamesChanged(true); });
}

NameChecks::~NameChecks() = default;

void NameChecks::SetNameTemplate(const std::string& nameTemplate)
{
    if (nameTemplate == Template)
        return;
    Template = nameTemplate;
    NamesChanged();
}

void NameChecks::NamesChanged(bool foldersChanged)
{
    // Or'ed in, so a relisting already asked for is not lost when a later call passes false.
    ListFoldersAgain = ListFoldersAgain || foldersChanged;
    if (Running)
        AgainAfterRun = true;
    else
        Waiting.start();
}

void NameChecks::TakeProblems(
    talvik::ListGeneration generation, std::shared_ptr<const Problems> problems)
{
    // Example: the running check is number 3. This makes LastCheck 4, so when check 3 ends its
    // problems are not emitted, though its facts are still kept.
    ++LastCheck;
    emit Checked(generation, std::move(problems));
}

void NameChecks::StartCheck()
{
    if (Running)
        return;
    Running = true;
    AgainAfterRun = false;
    const std::uint64_t check = ++LastCheck;
    // The last facts are reused unless a relisting was asked for; then none are given.
    std::shared_ptr<const talvik::FolderFacts> facts = ListFoldersAgain ? nullptr : Facts;
    ListFoldersAgain = false;
    // The previous task's work already posted its end (Running was false), so destroying it waits
    // briefly.
    Task.reset();
    Task = std::make_unique<BackgroundTask>(this,
        [this, list = List, nameTemplate = Template, facts, check](
            const BackgroundTask::Post& post) {
            // Read on the worker and sent back with the problems, so a result can be matched to
            // the list it checked.
            const talvik::ListGeneration generation = list->Generation();
            talvik::CheckedNames checked
                = talvik::CheckNamesInPlace(*list, generation, nameTemplate, facts);
            auto problems = std::make_shared<const Problems>(
                checked.Preview ? talvik::TakeProblems(std::move(*checked.Preview)) : Problems());
            post([this, check, generation, used = std::move(checked.Facts), problems] {
                OnCheckEnded(check, generation, used, problems);
            });
        });
}

void NameChecks::OnCheckEnded(std::uint64_t check, talvik::ListGeneration generation,
    std::shared_ptr<const talvik::FolderFacts> facts, std::shared_ptr<const Problems> problems)
{
    Running = false;
    // The watcher is retargeted only when the held facts are a different object.
    if (facts != Facts)
        WatchFolders(*facts);
    Facts = std::move(facts);
    if (check == LastCheck)
        emit Checked(generation, std::move(problems));
    if (AgainAfterRun)
        Waiting.start();
}

void NameChecks::WatchFolders(const talvik::FolderFacts& facts)
{
    QSet<QString> wanted;
    // Over the limit, wanted stays empty, so every watched folder is removed below.
    if (facts.FolderCount() <= MostFoldersWatched) {
        for (const std::string& path : facts.FolderPaths()) {
            // A path that is not UTF-8 cannot be given to the watcher as it is.
            QString text = DisplayText(path);
            // The path is kept only if converting it back gives the same bytes.
            if (TextBytes(text) == path)
                wanted.insert(std::move(text));
        }
    }
    QStringList gone;
    // Paths already watched are taken out of wanted, so only new ones get added. Example: watching
    // {A, B} with wanted {B, C} removes A, adds C and leaves B alone.
    for (const QString& path : Watcher.directories()) {
        if (!wanted.remove(path))
            gone.append(path);
    }
    if (!gone.isEmpty())
        Watcher.removePaths(gone);
    if (!wanted.isEmpty())
        Watcher.addPaths(QStringList(wanted.begin(), wanted.end()));
}
