#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvik::test {

// A forward HTTP proxy on 127.0.0.1 for tests. It records the request line of every request it
// gets. A CONNECT (the way to an https address) is recorded and refused with 403, so nothing
// leaves the machine; a request for an http address is passed on to 127.0.0.1 at that address's
// port, whatever host it names, and the reply is relayed back: a test can name a host nobody
// resolves and still reach its stand-in, but only through the proxy.
class StandInProxy {
public:
    StandInProxy();
    ~StandInProxy();
    StandInProxy(const StandInProxy&) = delete;
    StandInProxy& operator=(const StandInProxy&) = delete;

    // "http://127.0.0.1:<port>".
    std::string Url() const;
    bool Ready() const { return Listening.Valid(); }

    // "CONNECT api.example.com:443 HTTP/1.1", "POST http://host:port/path HTTP/1.1", ...
    std::vector<std::string> RequestLines() const;

private:
    void Accept();
    void Serve(FileDescriptor client);
    void Relay(int client, int server);

    FileDescriptor Listening;
    int ListenPort = 0;
    // Written once when the proxy stops: every wait of every thread then ends.
    FileDescriptor StopRead;
    FileDescriptor StopWrite;
    std::thread Acceptor;

    mutable std::mutex Lock;
    std::vector<std::string> Lines;
    std::vector<std::thread> Connections;
};

} // namespace talvik::test
