#include "platform/RuntimeFolder.h"
#include "service/Network.h"
#include "ui/windows/rg_qdl.h"

#include <memory>
#include <new>

int main(int argc, char** argv)
{
    // Without a login session there is no runtime folder, and Qt would warn at every start; the
    // user's own private one serves. Should it not be usable, Qt falls back to its own and warns.
    static_cast<void>(talvik::ProvideRuntimeFolder());
    // The HTTP library is set up before any worker thread can exist.
    talvik::NetworkScope network;
    std::unique_ptr<rg_qdl> application;
    try {
        application = std::make_unique<rg_qdl>(argc, argv);
    } catch (const std::bad_alloc&) {
        // Out of memory while the program's objects are made: end quietly.
        return -1;
    }
    return application->Run();
}
