/*
 * Opens folders as descriptors: by path, by name inside an open folder, or component by component.
 * OpenFolderAt is the step the walks repeat. OpenFolderWithoutLinks checks the path, tries one
 * openat2 walk, and on kernels without it falls back to OpenFolderBelow from an open root.
 * Failures pass through RefusalOf, so a refused link reads as ELOOP whichever check the kernel hit
 * first.
 */
#include "platform/FolderOpening.h"

#include "platform/Result.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace talvik {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The kernel names the refusal of a final link ENOTDIR or ELOOP depending on which check it makes
// first; a link is always told as ELOOP here.
std::error_code RefusalOf(int parent, const char* name, int error)
{
    struct stat info { };
    // Only ENOTDIR is re-examined, and fstatat without following confirms that the name itself is
    // a link.
    if (error == ENOTDIR && fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode))
        return SystemError(ELOOP);
    return SystemError(error);
}

} // namespace

std::error_code OpenFolder(const std::string& path, FinalLink finalLink, FileDescriptor& folder)
{
    const int flags = finalLink == FinalLink::Refuse ? FolderFlags | O_NOFOLLOW : FolderFlags;
    FileDescriptor opened(open(path.c_str(), flags));
    if (!opened.Valid())
        return RefusalOf(AT_FDCWD, path.c_str(), errno);
    folder = std::move(opened);
    return {};
}

std::error_code OpenFolderAt(int parent, const std::string& name, FileDescriptor& folder)
{
    FileDescriptor opened(openat(parent, name.c_str(), FolderFlags | O_NOFOLLOW));
    if (!opened.Valid())
        return RefusalOf(parent, name.c_str(), errno);
    folder = std::move(opened);
    return {};
}

std::error_code OpenFolderBelow(int top, std::string_view relative, FileDescriptor& folder)
{
    // Reopening "." gives a descriptor of its own, so `top` stays open and an empty path returns a
    // fresh one.
    FileDescriptor current(openat(top, ".", FolderFlags));
    if (!current.Valid())
        return LastSystemError();
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string part(relative.substr(0, slash));
        relative
            = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        // A trailing slash leaves `relative` empty after a found slash, so "a/" is refused just as
        // "a//b" is.
        if (part.empty() || part == "." || part == ".."
            || (slash != std::string_view::npos && relative.empty()))
            return SystemError(EINVAL);
        FileDescriptor next;
        if (const std::error_code error = OpenFolderAt(current.Get(), part, next))
            return error;
        // Moving in the next descriptor closes the previous one, so at most two are open at any
        // moment.
        current = std::move(next);
    }
    folder = std::move(current);
    return {};
}

namespace {

// Whether the path's components after the root are each a name: none empty, "." or "..".
bool NamesEachComponent(std::string_view relative)
{
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        relative.remove_prefix(slash + 1);
        // As in OpenFolderBelow, a trailing slash counts as an empty component; "/" alone leaves
        // nothing to check and passes.
        if (relative.empty())
            return false;
    }
    return true;
}

// One call that walks the whole path and refuses a link anywhere in it; nothing when the kernel
// is older than openat2 (Linux 5.6).
std::optional<std::error_code> OpenWalkingOnce(const std::string& path, FileDescriptor& folder)
{
    open_how how {};
    how.flags = FolderFlags;
    // RESOLVE_NO_SYMLINKS refuses a link in any component, not just the last; magic links such as
    // those under /proc are refused too.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    FileDescriptor opened(
        static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)));
    if (!opened.Valid()) {
        // ENOSYS means the system call is missing, and the caller then walks component by
        // component.
        if (errno == ENOSYS)
            return std::nullopt;
        return SystemError(errno);
    }
    folder = std::move(opened);
    return std::error_code();
}

} // namespace

std::error_code OpenFolderWithoutLinks(const std::string& path, FileDescriptor& folder)
{
    // c_str would end the path at a NUL byte and open a different name, so such a path is refused.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos
        || !NamesEachComponent(std::string_view(path).substr(1)))
        return SystemError(EINVAL);
    if (const std::optional<std::error_code> opened = OpenWalkingOnce(path, folder))
        return *opened;
    const FileDescriptor root(open("/", FolderFlags));
    if (!root.Valid())
        return LastSystemError();
    return OpenFolderBelow(root.Get(), std::string_view(path).substr(1), folder);
}

} // namespace talvik
