#include "platform/PrivateFolder.h"

#include "platform/FolderCreation.h"
#include "platform/FolderSync.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <cerrno>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

std::error_code MakePrivateFolder(const std::string& path, std::string& failedPath)
{
    failedPath = path;
    if (path.empty() || path.front() != '/')
        return SystemError(ENOENT);
    struct stat status { };
    const bool existed = stat(path.c_str(), &status) == 0;
    if (const std::error_code made = CreateFolderPath(path, 0700); made && made.value() != EEXIST)
        return made;
    // A new folder's name reaches the disk too, so what is later flushed inside it is not lost
    // with it in a power cut. Failing leaves that to the file system.
    if (!existed)
        static_cast<void>(SyncFolder(FolderOfPath(path)));
    if (stat(path.c_str(), &status) != 0)
        return LastSystemError();
    if (!S_ISDIR(status.st_mode))
        return SystemError(ENOTDIR);
    if (status.st_uid == FileSystemUser() && (status.st_mode & 077) != 0
        && chmod(path.c_str(), status.st_mode & 0700) != 0)
        return LastSystemError();
    return {};
}

uid_t FileSystemUser()
{
    // An invalid id changes nothing, and the call gives back the id in force.
    return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
}

} // namespace talvik
