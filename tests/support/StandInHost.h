#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
} // namespace httplib

namespace talvik::test {

// One request as a stand-in received it.
struct PostedRequest {
    std::string Method;
    std::string Path;
    // Every header line as "Name: value".
    std::vector<std::string> HeaderLines;
    std::string Body;

    // The value of the first header of that name (any letter case); empty when there is none.
    std::string Header(const std::string& name) const;
    // Everything received that could carry a secret: the request line, the headers, the body.
    std::string Everything() const;
};

// What a stand-in answers to one request.
struct StandInReply {
    int Status = 200;
    std::string Body;
    std::string ContentType = "application/json";
    std::vector<std::pair<std::string, std::string>> Headers;
    // The reply goes out only once the request has been held: until ReleaseHeld, the end of the
    // stand-in, or the hold limit.
    bool Hold = false;

    static StandInReply Json(int status, std::string body);
};

// The answers a stand-in gives: the default for every request, or those scripted for the next
// requests, one each, before the default applies again. Any thread may use it.
template <typename Answer> class AnswerQueue {
public:
    void Set(Answer answer)
    {
        std::lock_guard<std::mutex> guard(Lock);
        Default = std::move(answer);
    }
    void Script(std::vector<Answer> answers)
    {
        std::lock_guard<std::mutex> guard(Lock);
        Scripted.assign(answers.begin(), answers.end());
    }
    Answer Next()
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Scripted.empty())
            return Default;
        Answer answer = std::move(Scripted.front());
        Scripted.pop_front();
        return answer;
    }

private:
    std::mutex Lock;
    Answer Default {};
    std::deque<Answer> Scripted;
};

// An HTTP server on 127.0.0.1, on a free port, that records every request (GET and POST, to any
// path) and answers it with what the handler says. The handler runs on the server's threads.
// The destructor releases held requests and stops promptly; a stand-in that owns a host declares
// it last, so that it stops before anything its handler uses goes away.
class StandInHost {
public:
    using Handler = std::function<StandInReply(const PostedRequest&)>;

    explicit StandInHost(Handler handler);
    ~StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    // "http://127.0.0.1:<port>".
    std::string BaseUrl() const;
    int Port() const { return ListenPort; }

    // How long a held request waits at most (default 60 s).
    void SetHoldLimit(std::chrono::milliseconds limit);
    void ReleaseHeld();

    std::vector<PostedRequest> Requests() const;
    std::size_t RequestCount() const;
    std::size_t HeldCount() const;
    // Waits until at least count requests are being held; true when they are.
    bool WaitForHeld(std::size_t count, std::chrono::milliseconds limit) const;

private:
    void Serve(const PostedRequest& request, StandInReply& reply);
    // Waits until released, stopped or the limit has passed; false when the host stops.
    bool HoldRequest();

    Handler Handle;
    std::unique_ptr<httplib::Server> Server;
    std::thread Listener;
    int ListenPort = 0;

    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    std::vector<PostedRequest> Received;
    std::chrono::milliseconds HoldLimit { 60000 };
    std::size_t Held = 0;
    bool Released = false;
    bool Stopping = false;
};

} // namespace talvik::test
