#include "support/LocalSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talvik::test {

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds a fresh socket to a free port on 127.0.0.1; -1 when that fails.
int BoundSocket(int& port)
{
    const int socketId = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketId < 0)
        return -1;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(socketId);
        return -1;
    }
    port = ntohs(address.sin_port);
    return socketId;
}

} // namespace

int RefusedLocalPort()
{
    int port = 0;
    const int socketId = BoundSocket(port);
    if (socketId >= 0)
        close(socketId);
    return port;
}

FullBacklogListener::FullBacklogListener()
{
    Listening = BoundSocket(ListenPort);
    // A backlog of 0 lets one connection wait to be accepted; the filler takes that place and
    // is never accepted.
    if (Listening < 0 || listen(Listening, 0) != 0)
        return;
    Filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(ListenPort);
    IsReady = Filler >= 0
        && connect(Filler, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

FullBacklogListener::~FullBacklogListener()
{
    if (Filler >= 0)
        close(Filler);
    if (Listening >= 0)
        close(Listening);
}

} // namespace talvik::test
