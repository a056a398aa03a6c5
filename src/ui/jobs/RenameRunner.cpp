#include "ui/jobs/RenameRunner.h"

#include <QMetaObject>

#include <system_error>
#include <utility>

namespace {

// About one screen refresh: the count never changes faster than the eye can follow.
constexpr int FrameMs = 16;

} // namespace

RenameRunner::RenameRunner(QObject* parent)
    : QObject(parent)
{
    Frame.setInterval(FrameMs);
    connect(&Frame, &QTimer::timeout, this, &RenameRunner::ReportProgress);
}

RenameRunner::~RenameRunner()
{
    StopAndWait();
}

bool RenameRunner::Start(Job job, std::function<void()> ended)
{
    if (IsRunning())
        return false;
    Done.store(0);
    Reported = 0;
    Stop.Reset();
    Ended = std::move(ended);
    Running = true;
    const std::uint64_t run = ++CurrentRun;
    auto work = [this, run, job = std::move(job)] {
        job(Control { Done, Stop });
        // Queued: runs on this object's thread, or never when this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, run] { OnJobEnded(run); }, Qt::QueuedConnection);
    };
    Frame.start();
    try {
        // A copy, so the job is still whole here when no thread could be made.
        Worker = std::thread(work);
    } catch (const std::system_error&) {
        // No thread to be had: the job runs here, with the window waiting.
        work();
    }
    return true;
}

bool RenameRunner::IsRunning() const
{
    return Running;
}

void RenameRunner::StopAndWait()
{
    if (!Running)
        return;
    Stop.Set();
    if (Worker.joinable())
        Worker.join();
    Running = false;
    Frame.stop();
    Ended = {};
}

void RenameRunner::ReportProgress()
{
    const std::size_t done = Done.load();
    if (done == Reported)
        return;
    Reported = done;
    emit Progress(done);
}

void RenameRunner::OnJobEnded(std::uint64_t run)
{
    // A job waited for by StopAndWait has its end reported by no one.
    if (!Running || run != CurrentRun)
        return;
    if (Worker.joinable())
        Worker.join();
    Running = false;
    Frame.stop();
    ReportProgress();
    // Taken first: the handler may start the next job.
    std::function<void()> ended = std::exchange(Ended, {});
    if (ended)
        ended();
}
