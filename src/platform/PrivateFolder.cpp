#include "platform/PrivateFolder.h"

#include "platform/FolderCreation.h"
#include "platform/Result.h"

#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

std::error_code MakePrivateFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return SystemError(EINVAL);
    const std::error_code made = CreateFolderPath(folder, 0700);
    // EEXIST: something other than a folder is there, or a link, which may lead to a folder.
    if (made && made.value() != EEXIST)
        return made;
    struct stat status { };
    if (stat(folder.c_str(), &status) != 0)
        return LastSystemError();
    if (!S_ISDIR(status.st_mode))
        return SystemError(ENOTDIR);
    // A second guard only: the files inside have modes of their own (the key file 0600), so a
    // folder that cannot be closed to others is used as it is.
    if (status.st_uid == geteuid() && (status.st_mode & 077) != 0)
        chmod(folder.c_str(), status.st_mode & 0700);
    return {};
}

} // namespace talvik
