#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class PostedCalls;

// Runs one piece of work off the window's thread and brings what it has to say back to it. The
// work is handed a Post: every call it posts runs later on the receiver's thread, in the order
// posted, and is dropped when the receiver is gone by then, so work never reaches a window that
// has closed. Nothing polls: progress and the end arrive as posted calls. The object waits for the
// work to return when it is destroyed; the work looks at its own stop.
class BackgroundTask {
public:
    using Call = std::function<void()>;
    // May be called from any thread, also after the task object and the receiver are gone.
    using Post = std::function<void(Call call)>;
    using Work = std::function<void(const Post& post)>;

    // Starts `work` on a thread of its own. When the system gives no thread, the work runs here
    // and now; its posted calls still come later, from the event loop.
    BackgroundTask(QObject* receiver, Work work);
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // The work has returned (its posted calls may still be on their way).
    bool Returned() const;
    // Blocks until the work has returned.
    void Wait();

    // A Post to `receiver` for work that runs on a thread of its own making (the translation
    // job's worker): its calls arrive like a task's, and are dropped once the receiver is gone.
    static Post PostTo(QObject* receiver);

    // Where a Post sends its calls while the receiver lives.
    struct Target {
        std::mutex Lock;
        PostedCalls* Calls = nullptr;
    };

private:
    std::shared_ptr<Target> Channel;
    std::shared_ptr<std::atomic<bool>> HasReturned;
    std::thread Worker;
};

// The calls of a Post on their way: a child of the receiver whose signal is connected, queued, to
// it. It goes with the receiver, and then no call reaches the receiver any more.
class PostedCalls : public QObject {
    Q_OBJECT
public:
    PostedCalls(QObject* receiver, std::shared_ptr<BackgroundTask::Target> target);
    ~PostedCalls() override;

signals:
    void Posted(const BackgroundTask::Call& call);

private:
    std::shared_ptr<BackgroundTask::Target> Target;
};
