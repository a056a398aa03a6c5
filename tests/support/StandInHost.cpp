/*
 * Runs an httplib server on a loopback port. Each request becomes a PostedRequest, is recorded,
 * and is passed to the handler; when the reply asks for it, the request is parked in HoldRequest
 * until ReleaseHeld, the destructor or the hold limit. Lock and the condition variable Changed
 * guard Received, Held, Released and Stopping, which tests read from their own thread. WaitForHeld
 * lets a test wait until enough handler threads are parked.
 */
#include "support/StandInHost.h"

#include <httplib.h>

#include <strings.h>

#include <atomic>
#include <stdexcept>

namespace talvik::test {

std::string PostedRequest::Header(const std::string& name) const
{
    const std::string prefix = name + ": ";
    for (const std::string& line : HeaderLines) {
        // The prefix match ignores letter case, so Header("content-type") on "Content-Type:
        // application/json" gives "application/json".
        if (strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0)
            return line.substr(prefix.size());
    }
    return {};
}

std::string PostedRequest::Everything() const
{
    std::string text = Method + " " + Path + "\n";
    for (const std::string& line : HeaderLines)
        text += line + "\n";
    // A blank line separates the headers from the body, as in an HTTP message.
    return text + "\n" + Body;
}

StandInReply StandInReply::Json(int status, std::string body)
{
    StandInReply reply;
    reply.Status = status;
    reply.Body = std::move(body);
    return reply;
}

StandInHost::StandInHost(Handler handler)
    : Handle(std::move(handler))
    , Server(std::make_unique<httplib::Server>())
{
    // A client that keeps its connection open must not hold up the end of a test for long.
    Server->set_keep_alive_timeout(1);
    // Copies each httplib request into a PostedRequest and the handler's reply back into the
    // response, so the handler never sees httplib types.
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        PostedRequest posted;
        posted.Method = request.method;
        posted.Path = request.path;
        for (const auto& [name, value] : request.headers)
            posted.HeaderLines.push_back(name + ": " + value);
        posted.Body = request.body;
        StandInReply reply;
        Serve(posted, reply);
        response.status = reply.Status;
        for (const auto& [name, value] : reply.Headers)
            response.set_header(name, value);
        response.set_content(reply.Body, reply.ContentType.c_str());
    };
    Server->Get(R"(.*)", serve);
    Server->Post(R"(.*)", serve);
    // A port of 0 or less means nothing could be bound.
    ListenPort = Server->bind_to_any_port("127.0.0.1");
    if (ListenPort <= 0)
        throw std::runtime_error("the stand-in found no free port on 127.0.0.1");
    // stop() only works once the accept loop runs, so the constructor waits for it.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The flag is shared so that the wait below also ends if listen_after_bind returns without the
    // server ever running, instead of spinning for good.
    Listener = std::thread([this, finished] {
        Server->listen_after_bind();
        *finished = true;
    });
    while (!Server->is_running() && !*finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StandInHost::~StandInHost()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Stopping is set and waiters are woken before the server stops and the listener is
        // joined, so held handler threads can return first.
        Stopping = true;
    }
    Changed.notify_all();
    Server->stop();
    Listener.join();
}

std::string StandInHost::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(ListenPort);
}

void StandInHost::SetHoldLimit(std::chrono::milliseconds limit)
{
    std::lock_guard<std::mutex> guard(Lock);
    HoldLimit = limit;
}

void StandInHost::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Released is never cleared, so requests held after this call go on at once.
        Released = true;
    }
    Changed.notify_all();
}

std::vector<PostedRequest> StandInHost::Requests() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Received;
}

std::size_t StandInHost::RequestCount() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Received.size();
}

std::size_t StandInHost::HeldCount() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Held;
}

bool StandInHost::WaitForHeld(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard(Lock);
    // Returns the predicate's value when the limit passes, so false means fewer than count
    // requests were held.
    return Changed.wait_for(guard, limit, [&] { return Held >= count; });
}

bool StandInHost::HoldRequest()
{
    std::unique_lock<std::mutex> guard(Lock);
    ++Held;
    // Wakes WaitForHeld callers, which count this request as held from here on.
    Changed.notify_all();
    Changed.wait_for(guard, HoldLimit, [&] { return Released || Stopping; });
    --Held;
    // Running out the limit also returns true, so the normal reply still goes out; only stopping
    // gives false.
    return !Stopping;
}

void StandInHost::Serve(const PostedRequest& request, StandInReply& reply)
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // The request is recorded before the handler runs, so it shows in Requests even while it
        // is held.
        Received.push_back(request);
    }
    Changed.notify_all();
    reply = Handle(request);
    // A hold cut short by the destructor answers 503 with an empty object instead of the handler's
    // reply.
    if (reply.Hold && !HoldRequest())
        reply = StandInReply::Json(503, "{}");
}

} // namespace talvik::test
