#include "platform/FileCopy.h"

#include "platform/FileDescriptor.h"
#include "platform/Result.h"
#include "platform/WriteAll.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace talvik {

namespace {

// The most the kernel is asked to copy at once, so that a stop is seen at least this often.
constexpr std::size_t KernelCopyPiece = std::size_t(32) << 20;

std::error_code CopyByReading(int source, int target, const ManualResetEvent* stop)
{
    std::vector<char> buffer(1 << 17);
    for (;;) {
        if (IsSet(stop))
            return SystemError(ECANCELED);
        const ssize_t got = read(source, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LastSystemError();
        }
        if (got == 0)
            return {};
        if (const std::error_code error
            = WriteAll(target, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return error;
    }
}

// In the kernel where it can (no copy through user space, reflinks on file systems that have
// them); by reading and writing where the two files do not allow it.
std::error_code CopyContents(int source, int target, off_t size, const ManualResetEvent* stop)
{
    off_t copied = 0;
    while (copied < size) {
        if (IsSet(stop))
            return SystemError(ECANCELED);
        const std::size_t piece
            = std::min(static_cast<std::size_t>(size - copied), KernelCopyPiece);
        const ssize_t done = copy_file_range(source, nullptr, target, nullptr, piece, 0);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            if (copied == 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                return CopyByReading(source, target, stop);
            return LastSystemError();
        }
        if (done == 0)
            break;
        copied += done;
    }
    // The file may have grown since it was measured, or report no size (as some virtual files).
    return CopyByReading(source, target, stop);
}

std::error_code CopyOpenFile(
    int source, const struct stat& info, int target, const ManualResetEvent* stop)
{
    if (const std::error_code error = CopyContents(source, target, info.st_size, stop))
        return error;
    if (fchmod(target, info.st_mode & 07777) != 0)
        return LastSystemError();
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    if (futimens(target, times) != 0)
        return LastSystemError();
    return {};
}

// Removes the file this copy made under `name`, and only that one: whatever has taken the name
// since is left alone. Cleaning up after a failure: the copy's own failure is what gets reported,
// so a file that cannot be removed is left as it is.
void RemoveOwnFile(int folder, const std::string& name, const struct stat& ours)
{
    struct stat found { };
    if (fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0
        && ours.st_dev == found.st_dev && ours.st_ino == found.st_ino)
        unlinkat(folder, name.c_str(), 0);
}

} // namespace

std::error_code CopyFileAt(int sourceFolder, const std::string& sourceName, int targetFolder,
    const std::string& targetName, const ManualResetEvent* stop)
{
    // Non-blocking so that a pipe put in the file's place cannot hang the copy; the type is checked
    // on the open file before a byte is read.
    FileDescriptor source(
        openat(sourceFolder, sourceName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!source.Valid())
        return SystemError(errno == ELOOP ? EINVAL : errno);
    return CopyOpenFileAt(source.Get(), targetFolder, targetName, stop);
}

std::error_code CopyOpenFileAt(
    int source, int targetFolder, const std::string& targetName, const ManualResetEvent* stop)
{
    struct stat info { };
    if (fstat(source, &info) != 0)
        return LastSystemError();
    if (!S_ISREG(info.st_mode))
        return SystemError(EINVAL);
    // The open was non-blocking only to get this far. A regular file never makes a read wait, so
    // should clearing the flag fail, the copy goes on all the same.
    const int flags = fcntl(source, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0)
        fcntl(source, F_SETFL, flags & ~O_NONBLOCK);

    // O_EXCL: an entry under the name, a link included, is never opened, followed or replaced.
    FileDescriptor target(openat(targetFolder, targetName.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.Valid())
        return LastSystemError();
    struct stat written { };
    if (fstat(target.Get(), &written) != 0)
        return LastSystemError();
    std::error_code error = CopyOpenFile(source, info, target.Get(), stop);
    if (const std::error_code closed = target.Close(); !error)
        error = closed;
    if (error)
        RemoveOwnFile(targetFolder, targetName, written);
    return error;
}

std::error_code CopyLinkAt(int sourceFolder, const std::string& sourceName, int targetFolder,
    const std::string& targetName)
{
    struct stat info { };
    if (fstatat(sourceFolder, sourceName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return LastSystemError();
    if (!S_ISLNK(info.st_mode))
        return SystemError(EINVAL);
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
        const ssize_t length
            = readlinkat(sourceFolder, sourceName.c_str(), target.data(), target.size());
        if (length < 0)
            return LastSystemError();
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    if (symlinkat(target.c_str(), targetFolder, targetName.c_str()) != 0)
        return LastSystemError();
    return {};
}

} // namespace talvik
