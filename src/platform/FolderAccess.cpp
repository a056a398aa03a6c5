/*
 * Answers two questions about paths with stat calls: the folder test follows links, while the
 * existence test looks at the name itself.
 */
#include "platform/FolderAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

bool IsWritableFolder(const std::string& folder)
{
    struct stat info { };
    // AT_EACCESS checks as the effective user; the empty check comes first so stat never gets an
    // empty name.
    return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool EntryExists(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0;
}

} // namespace talvik
