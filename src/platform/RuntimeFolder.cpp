/*
 * Supplies a runtime folder when the session gave none. ProvideRuntimeFolder keeps a named
 * $XDG_RUNTIME_DIR; otherwise it derives a path under the cache folder, has PrepareRuntimeFolder
 * make and check it, and only then exports it. Preparation makes the parent private, creates the
 * folder, and then checks its owner and mode through one descriptor.
 */
#include "platform/RuntimeFolder.h"

#include "platform/FileDescriptor.h"
#include "platform/PathText.h"
#include "platform/PrivateFolder.h"
#include "platform/Result.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

std::string PrivateRuntimeFolder()
{
    const std::string cache = UserBaseFolder("XDG_CACHE_HOME", "/.cache");
    return cache.empty() ? std::string() : cache + "/talvik/runtime";
}

std::error_code PrepareRuntimeFolder(const std::string& path)
{
    std::string failedPath;
    if (const std::error_code made = MakePrivateFolder(FolderOfPath(path), failedPath))
        return made;
    // An existing entry is accepted here because the open below decides: a link or a non-folder
    // makes it fail.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return LastSystemError();
    // Checked and set through one descriptor, so what is checked is what is changed; a link is
    // never followed.
    const FileDescriptor folder(
        open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid())
        return LastSystemError();
    struct stat status { };
    if (fstat(folder.Get(), &status) != 0)
        return LastSystemError();
    // Qt, like the rules, trusts only the effective user's own folder.
    if (status.st_uid != geteuid())
        return SystemError(EPERM);
    // Only the permission bits are compared, so a folder already at 0700 is left alone, and any
    // extra special bit leads to the fchmod.
    if ((status.st_mode & 07777) != 0700 && fchmod(folder.Get(), 0700) != 0)
        return LastSystemError();
    return {};
}

std::error_code ProvideRuntimeFolder()
{
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    // An empty value counts as unset.
    if (named != nullptr && *named != '\0')
        return {};
    const std::string path = PrivateRuntimeFolder();
    if (path.empty())
        return SystemError(ENOENT);
    if (const std::error_code prepared = PrepareRuntimeFolder(path))
        return prepared;
    // The variable is set only after preparation succeeded, so it never names a folder that failed
    // the checks.
    if (setenv("XDG_RUNTIME_DIR", path.c_str(), 1) != 0)
        return LastSystemError();
    return {};
}

} // namespace talvik
