#include "platform/PrivateFolder.h"

#include "platform/FolderSync.h"
#include "platform/Result.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

std::error_code MakePrivateFolder(const std::string& path, std::string& failedPath)
{
    failedPath = path;
    if (path.empty() || path.front() != '/')
        return SystemError(ENOENT);
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && part.back() != '/') {
            if (mkdir(part.c_str(), 0700) == 0) {
                // The new folder's name reaches the disk too, so what is later flushed inside it
                // is not lost with it in a power cut. Failing leaves that to the file system.
                SyncFolder(ParentOf(part));
            } else if (errno != EEXIST) {
                failedPath = part;
                return LastSystemError();
            }
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat status { };
    if (stat(path.c_str(), &status) != 0)
        return LastSystemError();
    if (!S_ISDIR(status.st_mode))
        return SystemError(ENOTDIR);
    if (status.st_uid == geteuid() && (status.st_mode & 077) != 0
        && chmod(path.c_str(), status.st_mode & 0700) != 0)
        return LastSystemError();
    return {};
}

} // namespace talvik
