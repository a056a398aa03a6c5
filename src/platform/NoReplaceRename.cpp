#include "platform/NoReplaceRename.h"

#include "platform/Result.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

std::error_code RenameIfAbsent(int folder, const std::string& from, const std::string& to)
{
    struct stat info { };
    if (fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return SystemError(EEXIST);
    if (errno != ENOENT)
        return LastSystemError();
    if (renameat(folder, from.c_str(), folder, to.c_str()) != 0)
        return LastSystemError();
    return {};
}

} // namespace

std::error_code RenameNoReplace(const std::string& from, const std::string& to)
{
    return RenameNoReplaceAt(AT_FDCWD, from, to);
}

std::error_code RenameNoReplaceAt(int folder, const std::string& from, const std::string& to)
{
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL)
        return LastSystemError();
    return RenameByLinkOrCheckAt(folder, from, to);
}

std::error_code ExchangeNamesAt(int folder, const std::string& first, const std::string& second)
{
    if (renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_EXCHANGE) != 0)
        return LastSystemError();
    return {};
}

std::error_code RenameByLinkOrCheckAt(int folder, const std::string& from, const std::string& to)
{
    struct stat info { };
    if (fstatat(folder, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return LastSystemError();
    if (S_ISDIR(info.st_mode))
        return RenameIfAbsent(folder, from, to);
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) {
        if (errno == EPERM || errno == EOPNOTSUPP)
            return RenameIfAbsent(folder, from, to);
        return LastSystemError();
    }
    if (unlinkat(folder, from.c_str(), 0) != 0) {
        // Leave the entry under its old name only, as it was. The unlink's failure is the one to
        // report; a second name that cannot be taken back stays as a hard link to the same file.
        const std::error_code error = LastSystemError();
        unlinkat(folder, to.c_str(), 0);
        return error;
    }
    return {};
}

} // namespace talvik
