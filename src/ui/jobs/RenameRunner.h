#pragma once

#include "platform/ManualResetEvent.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

// Runs one rename job, an apply of the new names or an undo of one, on a thread of its own, so
// that the window stays fluid while 100,000 entries are renamed. The job counts the rows it has
// finished in a counter that a timer reads once a frame; the count is reported only when it has
// changed. One job runs at a time. Its end handler runs on the user-interface thread after the
// thread has been joined, so everything the job wrote can be read there.
class RenameRunner : public QObject {
    Q_OBJECT
public:
    // What a job is handed: where it counts its finished rows, and the stop it looks at.
    struct Control {
        std::atomic<std::size_t>& Done;
        const talvik::ManualResetEvent& Stop;
    };
    using Job = std::function<void(const Control& control)>;

    explicit RenameRunner(QObject* parent = nullptr);
    // Stops the job that runs and waits for it.
    ~RenameRunner() override;

    // Starts `job`; `ended` runs on this object's thread once the job is over. False, and nothing
    // starts, while a job runs (its end handler not yet run included).
    bool Start(Job job, std::function<void()> ended);

    bool IsRunning() const;

    // Asks the job to stop and waits until it has; its end handler is not run. A job that looks
    // at no stop is waited for to its end.
    void StopAndWait();

signals:
    // The rows the job has finished so far.
    void Progress(std::size_t done);

private:
    void ReportProgress();
    void OnJobEnded(std::uint64_t run);

    std::thread Worker;
    bool Running = false;
    // Numbers the jobs, so that the end of one that was waited for is not taken for a later one's.
    std::uint64_t CurrentRun = 0;
    std::atomic<std::size_t> Done { 0 };
    talvik::ManualResetEvent Stop;
    std::function<void()> Ended;
    std::size_t Reported = 0;
    QTimer Frame;
};
