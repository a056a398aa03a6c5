#include "platform/FolderCreation.h"

#include <cerrno>
#include <sys/stat.h>

namespace talvik {

int CreateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return 0;
    const int error = errno;
    struct stat info { };
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return 0;
    return error;
}

} // namespace talvik
