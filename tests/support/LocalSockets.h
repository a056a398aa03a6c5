#pragma once

#include "platform/FileDescriptor.h"

namespace talvik::test {

// A fresh TCP socket bound to a free port on 127.0.0.1, which port tells; not valid when that
// fails.
FileDescriptor BoundLocalSocket(int& port);

// A TCP connection to the port on 127.0.0.1; not valid when it is refused.
FileDescriptor ConnectLocal(int port);

// A port on 127.0.0.1 that nothing listens on (it was free a moment ago), so a connection to it
// is refused.
int RefusedLocalPort();

// A listening socket on 127.0.0.1 whose accept queue is already full: the system drops further
// connection attempts without an answer, so they hang until the client gives up.
class FullBacklogListener {
public:
    FullBacklogListener();

    int Port() const { return ListenPort; }
    // False when the socket or the connection that fills the queue could not be made.
    bool Ready() const { return IsReady; }

private:
    FileDescriptor Listening;
    FileDescriptor Filler;
    int ListenPort = 0;
    bool IsReady = false;
};

} // namespace talvik::test
