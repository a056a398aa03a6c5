#include "service/Network.h"
#include "ui/windows/rg_qdl.h"

#include <memory>
#include <new>

int main(int argc, char** argv)
{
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
