#include "service/Network.h"
#include "ui/rg_qdl.h"

int main(int argc, char** argv)
{
    // The HTTP library is set up before any worker thread can exist.
    talvik::NetworkScope network;
    rg_qdl application(argc, argv);
    return application.Run();
}
