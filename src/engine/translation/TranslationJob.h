#pragma once

#include "engine/conversion/LocalConversion.h"
#include "engine/memory/SharedMemory.h"
#include "engine/store/FileList.h"
#include "platform/WorkerThread.h"
#include "service/ServiceAccess.h"
#include "service/TranslationProvider.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace talvik {

struct JobShared;

// What the worker reports after every block: the list generation it works on and the last row
// of the block. The front takes it to the window's thread and drops it when the list has changed
// since.
struct JobProgressMessage {
    ListGeneration Generation;
    std::size_t LastRow = 0;
};

// Called on the worker thread, outside every lock. It must hand the message on without waiting
// for the user-interface thread: the user-interface thread may itself be waiting for the worker.
using JobProgressCallback = std::function<void(const JobProgressMessage&)>;

// How a run came to its end, told once no worker runs any more.
enum class JobEnd {
    Finished, // every row of the list was worked through
    ListReplaced, // the list was cleared or replaced before its rows were all translated
    Stopped, // a stop was asked for (or the worker could not go on)
};

// What the rows of a run's last list came to, as they show it: translated by the provider (or
// converted here), answered by the memory, or shown in red.
struct RunCounts {
    std::size_t Translated = 0;
    std::size_t Remembered = 0;
    std::size_t Failed = 0;

    bool operator==(const RunCounts&) const = default;
};

// How a run ended, and, when it could do nothing at all (the data of a local conversion is
// missing), why; the rows are then as they were.
struct JobOutcome {
    JobEnd End = JobEnd::Finished;
    std::string Failure;
    RunCounts Counts;
};

// Called on the worker thread once its run is over, outside every lock, under the same rules as
// the progress callback; a start made after this may already be running.
using JobEndCallback = std::function<void(const JobOutcome& outcome)>;

// A conversion on this machine: the target, and how "拼音/罗马字(本地)" writes its words.
struct LocalOrder {
    LocalTarget Target = LocalTarget::Latin;
    PinyinStyle Style = PinyinStyle::Spaced;
};

// What a run is to do, copied when it starts: ask Service, the provider chosen, for the names in
// Languages, or convert the names on this machine (Local); and look names up in the memory first,
// storing what the provider gives as its answers (none: no memory).
struct RunOrder {
    std::shared_ptr<const TranslationProvider> Service;
    LanguagePair Languages;
    std::optional<LocalOrder> Local;
    std::shared_ptr<SharedMemory> Memory;
};

// A run of the line-by-line service through access, in the languages it names.
[[nodiscard]] RunOrder LineServiceOrder(
    ServiceAccess access, std::shared_ptr<SharedMemory> memory = nullptr);

// How the worker waits. Its waits (the pause between requests, the pause after the last one, the
// waits before a block is sent again) all end at once when a stop is asked for.
struct JobTiming {
    // Given a wait the worker is about to make, how long to wait instead; empty: waits in full.
    // Tests see through it which waits the worker makes, and shorten or lengthen them. Called on
    // the worker thread.
    std::function<std::chrono::milliseconds(std::chrono::milliseconds planned)> AdjustWait;
};

// Starts the worker's body on the given thread, or says why the system gave none. Tests replace it
// to see what a start that the system refuses does; by default WorkerThread::Start.
using WorkerStarter
    = std::function<std::error_code(WorkerThread& thread, std::function<void()> body)>;

enum class JobStart {
    Started,
    // A worker already runs; none was added. When the list given is not the one the worker
    // works on (another list, or the same list since cleared or replaced), the worker moves on
    // to it, from its first row, once it is through with its own.
    AlreadyRunning,
    // The system refused a new thread; nothing changed.
    NoThread,
};

// Translates the old names of a file list on a worker thread, in blocks of up to 100 names and
// as many characters as the service's plan allows per request, writing each row's status and
// translation, at the pace the plan allows. One object lives as long as the main window; at
// most one worker runs at a time.
//
// A run works on the list generation it started on and leaves it at the next row once the list
// has been cleared or replaced, so rows of a newer list are never written by it. A stop ends the
// run at once, wherever it is (between rows, in a request, in a pause); the rows of the block it
// cut short get back the status they had before. The object may be destroyed while a worker
// runs: the destructor stops it and waits until it has ended.
class TranslationJob {
public:
    explicit TranslationJob(JobProgressCallback progress = {}, JobTiming timing = {},
        WorkerStarter startWorker = {}, JobEndCallback ended = {});
    ~TranslationJob();
    TranslationJob(const TranslationJob&) = delete;
    TranslationJob& operator=(const TranslationJob&) = delete;

    // The core of the "翻译" command: makes the list the one to work on, with this copy of the
    // order, then starts a worker unless one already runs. Returns at once.
    JobStart Start(std::shared_ptr<FileList> list, RunOrder order);
    JobStart Start(std::shared_ptr<FileList> list, ServiceAccess access)
    {
        return Start(std::move(list), LineServiceOrder(std::move(access)));
    }

    // Asks the worker to stop; returns at once.
    void RequestStop();
    // The core of the "停止" command: asks the worker to stop and returns once no worker runs.
    // Must not be called from the progress callback or a list listener (the worker's thread).
    void StopTranslation();

    bool IsRunning() const;

private:
    std::shared_ptr<JobShared> Shared;
    const WorkerStarter StartWorker;
    std::mutex WorkerLock; // guards Worker and the start of a worker
    WorkerThread Worker;
};

} // namespace talvik
