#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

// A call to run later on the receiver's thread.
using PostedCall = std::function<void()>;
// Posts a call. May be called from any thread, also after the channel and the receiver are gone;
// the call is then dropped.
using CallPost = std::function<void(PostedCall call)>;

class PostedCalls;

// The one way back to the window's thread: what runs elsewhere posts calls through it, and they
// run on the receiver's thread in the order posted. Once the channel or the receiver is gone, no
// call reaches the receiver any more, so work never reaches a window that has closed. Made and
// destroyed on the receiver's thread.
class CallChannel {
public:
    explicit CallChannel(QObject* receiver);
    // Calls posted from now on are dropped; those already posted still arrive.
    ~CallChannel();
    CallChannel(const CallChannel&) = delete;
    CallChannel& operator=(const CallChannel&) = delete;

    [[nodiscard]] CallPost Post() const;

    // Where a Post sends its calls while the receiver lives.
    struct Target {
        std::mutex Lock;
        PostedCalls* Calls = nullptr;
    };

private:
    std::shared_ptr<Target> Shared;
};

// The calls of a channel on their way: a child of the receiver whose signal is connected, queued,
// to it. It goes with the receiver, and then no call reaches the receiver any more.
class PostedCalls : public QObject {
    Q_OBJECT
public:
    PostedCalls(QObject* receiver, std::shared_ptr<CallChannel::Target> target);
    ~PostedCalls() override;

signals:
    void Posted(const PostedCall& call);

private:
    std::shared_ptr<CallChannel::Target> Target;
};
