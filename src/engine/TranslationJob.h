#pragma once

#include "engine/FileList.h"
#include "engine/ManualResetEvent.h"
#include "service/TranslateText.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace talvik {

// What the worker reports after every block: the list generation it works on and the last row
// of the block. The front turns it into its progress event (window message 888 on the original
// platform, the row being its wParam) and drops it when the list has changed since.
struct JobProgressMessage {
    static constexpr int Number = 888;
    ListGeneration Generation;
    std::size_t LastRow = 0;
};

// Called on the worker thread, outside every lock. It must hand the message on without waiting
// for the user-interface thread: the user-interface thread may itself be waiting for the worker.
using JobProgressCallback = std::function<void(const JobProgressMessage&)>;

// The pauses of a run. The defaults keep the service's request rate low and give a stop a
// chance before every row; tests and measurements shorten them.
struct JobTiming {
    std::chrono::milliseconds PauseBetweenRequests { 1000 };
    std::chrono::milliseconds PauseAfterLastRequest { 10 };
    // The wait for a stop request before every row.
    std::chrono::milliseconds StopCheckWait { 10 };
    // How a pause is spent: a plain sleep when empty. Tests watch the pauses through it.
    std::function<void(std::chrono::milliseconds)> Sleep;
};

// The list the next worker works on, and the generation of it that was there when the run was
// asked for.
struct JobGrid {
    std::shared_ptr<FileList> List;
    ListGeneration Generation;
};

// The part of the job that a worker shares with it. The worker holds a counted reference to it,
// so nothing it uses can go away under it.
struct JobShared {
    explicit JobShared(JobProgressCallback progress, JobTiming timing)
        : Progress(std::move(progress))
        , Timing(std::move(timing))
    {
    }

    ManualResetEvent StopEvent { false };
    // Set while no worker runs.
    ManualResetEvent DoneEvent { true };
    // Guards JobGrid only: held while it is replaced or copied, nothing else done under it.
    std::mutex JobLock;
    JobGrid Grid;
    const JobProgressCallback Progress;
    const JobTiming Timing;
};

enum class JobStart {
    Started,
    // A worker already runs; none was added. It goes on with the list it started on.
    AlreadyRunning,
    // The system refused a new thread; nothing changed.
    NoThread,
};

// A run needs both an id and a key; the front refuses to start without them.
bool HasCredentials(const ServiceAccess& access);

// Translates the old names of a file list on a worker thread, in blocks of up to 100 names per
// request, writing each row's status and translation, and can be stopped between rows. One
// object lives as long as the main window; at most one worker runs at a time.
//
// A run works on the list generation it started on and ends at the next row once the list has
// been cleared or replaced, so rows of a newer list are never written by it. The object may be
// destroyed while a worker runs: the destructor asks it to stop and waits until it has ended,
// which takes at most the request in flight and the pause after it.
class TranslationJob {
public:
    explicit TranslationJob(JobProgressCallback progress = {}, JobTiming timing = {});
    ~TranslationJob();
    TranslationJob(const TranslationJob&) = delete;
    TranslationJob& operator=(const TranslationJob&) = delete;

    // The core of the "翻译" command: makes the list the one the next worker works on, then
    // starts a worker with its own copy of the service access, unless one already runs. Returns
    // at once.
    JobStart Start(std::shared_ptr<FileList> list, ServiceAccess access);

    // Asks the worker to stop before its next row; returns at once. A request in flight, and the
    // pause and progress after it, complete first.
    void RequestStop();
    // The core of the "停止" command: asks the worker to stop and returns once no worker runs.
    // Must not be called from the progress callback or a list listener (the worker's thread).
    void StopTranslation();

    bool IsRunning() const;
    // True when no worker runs, at once or within the timeout.
    bool WaitUntilDone(std::chrono::milliseconds timeout) const;

private:
    std::shared_ptr<JobShared> Shared;
    std::mutex WorkerLock; // guards Worker
    std::thread Worker;
};

} // namespace talvik
