#include "support/StandInProxy.h"

#include "support/LocalSockets.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>
#include <regex>

namespace talvik::test {

namespace {

// Once the head has reached this many bytes without a blank line, reading stops and the request
// line is taken from what has arrived.
constexpr std::size_t MaxHeadBytes = 64 * 1024;

// Waits until the descriptor can be read or the proxy stops; false when it stops.
bool WaitToRead(int descriptor, int stop)
{
    pollfd waits[2] = { { descriptor, POLLIN, 0 }, { stop, POLLIN, 0 } };
    // A signal interrupting poll only restarts the wait; any other poll error counts as a stop.
    while (poll(waits, 2, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    // The stop pipe wins: when both descriptors are ready, the result is still false.
    return (waits[1].revents & POLLIN) == 0;
}

// Loops over partial sends; MSG_NOSIGNAL makes a closed peer show up as a failed send instead of
// raising SIGPIPE.
bool SendAll(int descriptor, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count
            = send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

StandInProxy::StandInProxy()
{
    int pipeEnds[2];
    // When the pipe cannot be made, Listening stays invalid, so Ready() is false, no thread starts
    // and the destructor has nothing to write or join.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    StopRead = FileDescriptor(pipeEnds[0]);
    StopWrite = FileDescriptor(pipeEnds[1]);
    Listening = BoundLocalSocket(ListenPort);
    // On a failed listen the socket is dropped so that Ready() reports false.
    if (!Listening.Valid() || listen(Listening.Get(), 16) != 0) {
        Listening = FileDescriptor();
        return;
    }
    Acceptor = std::thread([this] { Accept(); });
}

StandInProxy::~StandInProxy()
{
    // The byte is never read, so the pipe stays readable and every later poll on StopRead returns
    // at once.
    if (StopWrite.Valid())
        static_cast<void>(write(StopWrite.Get(), "x", 1));
    if (Acceptor.joinable())
        Acceptor.join();
    // No new connection comes once the acceptor has ended.
    for (std::thread& connection : Connections)
        connection.join();
}

std::string StandInProxy::Url() const
{
    return "http://127.0.0.1:" + std::to_string(ListenPort);
}

std::vector<std::string> StandInProxy::RequestLines() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Lines;
}

void StandInProxy::Accept()
{
    while (WaitToRead(Listening.Get(), StopRead.Get())) {
        // A failed accept is skipped and the loop waits again.
        FileDescriptor client(accept4(Listening.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.Valid())
            continue;
        std::lock_guard<std::mutex> guard(Lock);
        Connections.emplace_back(
            [this, connection = std::make_shared<FileDescriptor>(std::move(client))] {
                Serve(std::move(*connection));
            });
    }
}

void StandInProxy::Serve(FileDescriptor client)
{
    std::string head;
    std::size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos && head.size() < MaxHeadBytes) {
        if (!WaitToRead(client.Get(), StopRead.Get()))
            return;
        char buffer[4096];
        const ssize_t count = recv(client.Get(), buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(count));
        headEnd = head.find("\r\n\r\n");
    }
    // The request line is recorded before any check, so refused CONNECT requests show up in
    // RequestLines too.
    const std::string line = head.substr(0, head.find("\r\n"));
    {
        std::lock_guard<std::mutex> guard(Lock);
        Lines.push_back(line);
    }
    static const std::regex absolute(R"(([A-Z]+) http://[^/:]+(?::(\d+))?(/\S*)? (HTTP/1\.[01]))");
    std::smatch match;
    if (!std::regex_match(line, match, absolute)) {
        static_cast<void>(
            SendAll(client.Get(), "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"));
        return;
    }
    // Without a port the default HTTP port 80 is used; without a path, "/".
    const int port = match[2].matched ? std::stoi(match[2]) : 80;
    const std::string path = match[3].matched ? match[3].str() : "/";
    FileDescriptor server = ConnectLocal(port);
    if (!server.Valid()) {
        static_cast<void>(
            SendAll(client.Get(), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"));
        return;
    }
    // Everything after the request line (headers, and any body bytes already read) is passed on
    // unchanged, Host header included.
    const std::string rewritten
        = match[1].str() + " " + path + " " + match[4].str() + head.substr(line.size());
    if (SendAll(server.Get(), rewritten))
        Relay(client.Get(), server.Get());
}

void StandInProxy::Relay(int client, int server)
{
    pollfd waits[3]
        = { { client, POLLIN, 0 }, { server, POLLIN, 0 }, { StopRead.Get(), POLLIN, 0 } };
    for (;;) {
        if (poll(waits, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the stop pipe ends the relay, even with data still pending on either side.
        if (waits[2].revents != 0)
            return;
        for (int side = 0; side < 2; ++side) {
            if (waits[side].revents == 0)
                continue;
            char buffer[16384];
            const ssize_t count = recv(waits[side].fd, buffer, sizeof buffer, 0);
            // End of stream or an error on either side, or a failed send, ends the relay; both
            // sockets then close as Serve returns.
            if (count <= 0
                || !SendAll(
                    waits[1 - side].fd, std::string(buffer, static_cast<std::size_t>(count))))
                return;
        }
    }
}

} // namespace talvik::test
