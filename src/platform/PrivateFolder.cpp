#include "platform/PrivateFolder.h"

#include "platform/Result.h"

#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

std::error_code MakePrivateFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return SystemError(EINVAL);
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return LastSystemError();
        if (slash == std::string::npos)
            break;
    }
    struct stat status { };
    if (stat(folder.c_str(), &status) != 0)
        return LastSystemError();
    if (!S_ISDIR(status.st_mode))
        return SystemError(ENOTDIR);
    if (status.st_uid == geteuid() && (status.st_mode & 077) != 0)
        chmod(folder.c_str(), status.st_mode & 0700);
    return {};
}

} // namespace talvik
