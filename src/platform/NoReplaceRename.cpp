#include "platform/NoReplaceRename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

int RenameIfAbsent(const std::string& from, const std::string& to)
{
    struct stat info { };
    if (lstat(to.c_str(), &info) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL)
        return error;
    return RenameByLinkOrCheck(from, to);
}

int RenameByLinkOrCheck(const std::string& from, const std::string& to)
{
    struct stat info { };
    if (lstat(from.c_str(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return RenameIfAbsent(from, to);
    if (link(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (error == EPERM || error == EOPNOTSUPP)
            return RenameIfAbsent(from, to);
        return error;
    }
    if (unlink(from.c_str()) != 0) {
        // Leave the entry under its old name only, as it was.
        const int error = errno;
        unlink(to.c_str());
        return error;
    }
    return 0;
}

} // namespace talvik
