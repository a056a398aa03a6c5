/*
 * Opens TCP sockets on the loopback address for tests: one bound to a port the kernel picks, a
 * connection to a given port, a port left with no listener, and a listener whose accept queue is
 * already filled. Each builds its address through Loopback, and each failure gives back an invalid
 * FileDescriptor rather than an error.
 */
#include "support/LocalSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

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

} // namespace

FileDescriptor BoundLocalSocket(int& port)
{
    FileDescriptor socketId(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socketId.Valid())
        return socketId;
    // Port 0 asks bind for any free port, and getsockname then reads back the port the kernel
    // actually gave, which is what `port` receives.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(socketId.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(socketId.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return FileDescriptor();
    port = ntohs(address.sin_port);
    return socketId;
}

FileDescriptor ConnectLocal(int port)
{
    FileDescriptor socketId(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(port);
    if (!socketId.Valid()
        || connect(socketId.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address)
            != 0)
        return FileDescriptor();
    return socketId;
}

int RefusedLocalPort()
{
    int port = 0;
    // Closed again at once: the port is free, and nothing listens on it.
    BoundLocalSocket(port);
    return port;
}

FullBacklogListener::FullBacklogListener()
{
    Listening = BoundLocalSocket(ListenPort);
    // A backlog of 0 lets one connection wait to be accepted; the filler takes that place and
    // is never accepted.
    if (!Listening.Valid() || listen(Listening.Get(), 0) != 0)
        return;
    Filler = FileDescriptor(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(ListenPort);
    // Ready only when the filler's connect succeeded, which needs the listen above to have worked.
    IsReady = Filler.Valid()
        && connect(Filler.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

} // namespace talvik::test
