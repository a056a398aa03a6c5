#include "support/SmallFileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace talvik::test {

SmallFileSystem::SmallFileSystem(const std::string& folder, std::size_t kibibytes)
    : Folder(folder)
{
    if (geteuid() != 0) {
        WhyNot = "mounting a small tmpfs to fill up needs root";
        return;
    }
    const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0755";
    if (mount("talvik-test", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        WhyNot = std::string("the kernel refused to mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    IsMounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // Detached, so that a descriptor a failed test left open cannot keep it mounted.
    if (IsMounted)
        umount2(Folder.c_str(), MNT_DETACH);
}

} // namespace talvik::test
