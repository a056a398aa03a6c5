#pragma once

#include "platform/WorkerThread.h"
#include "ui/widgets/CallChannel.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// Runs one piece of work off the window's thread and brings what it has to say back to it. The
// work is handed a Post: every call it posts runs later on the receiver's thread, in the order
// posted, and is dropped when the receiver is gone by then, so work never reaches a window that
// has closed. Nothing polls: progress and the end arrive as posted calls. The object waits for the
// work to return when it is destroyed; the work looks at its own stop.
class BackgroundTask {
public:
    using Call = PostedCall;
    using Post = CallPost;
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

private:
    // Declared first, so it closes last: after the worker has been waited for.
    CallChannel Channel;
    std::shared_ptr<std::atomic<bool>> HasReturned;
    talvik::WorkerThread Worker;
};
