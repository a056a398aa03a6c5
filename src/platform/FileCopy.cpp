#include "platform/FileCopy.h"

#include "platform/TemporaryEntry.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {

namespace {

bool SameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int CopyByReading(int source, int target)
{
    std::vector<char> buffer(1 << 17);
    for (;;) {
        const ssize_t got = read(source, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (const int error
            = WriteAll(target, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return error;
    }
}

// In the kernel where it can (no copy through user space, reflinks on file systems that have
// them); by reading and writing where the two files do not allow it.
int CopyContents(int source, int target, off_t size)
{
    off_t copied = 0;
    while (copied < size) {
        const ssize_t done = copy_file_range(
            source, nullptr, target, nullptr, static_cast<std::size_t>(size - copied), 0);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            if (copied == 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                return CopyByReading(source, target);
            return errno;
        }
        if (done == 0)
            break;
        copied += done;
    }
    // The file may have grown since it was measured, or report no size (as some virtual files).
    return CopyByReading(source, target);
}

int CopyOpenFile(int source, const struct stat& info, int target)
{
    if (const int error = CopyContents(source, target, info.st_size))
        return error;
    if (fchmod(target, info.st_mode & 07777) != 0)
        return errno;
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    if (futimens(target, times) != 0)
        return errno;
    return 0;
}

} // namespace

int CopyFileReplacing(const std::string& from, const std::string& to)
{
    // Non-blocking so that a pipe put in the file's place cannot hang the copy.
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (source < 0)
        return errno == ELOOP ? EINVAL : errno;
    struct stat info { };
    const int status = fstat(source, &info) == 0 ? 0 : errno;
    if (status != 0 || !S_ISREG(info.st_mode)) {
        close(source);
        return status != 0 ? status : EINVAL;
    }
    struct stat existing { };
    if (stat(to.c_str(), &existing) == 0 && SameEntry(info, existing)) {
        close(source);
        return 0;
    }
    const int flags = fcntl(source, F_GETFL);
    if (flags >= 0)
        fcntl(source, F_SETFL, flags & ~O_NONBLOCK);

    // Where nothing is in the way the copy is written in place and removed again if it fails.
    // Only an existing file needs the detour through a temporary name, so that it stays whole
    // until its replacement is complete.
    int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    std::string temporary;
    int error = 0;
    if (target < 0 && errno == EEXIST) {
        error = CreateTemporaryBeside(
            to,
            [&target](const std::string& path) {
                target = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                return target < 0 ? errno : 0;
            },
            temporary);
    } else if (target < 0) {
        error = errno;
    }
    if (error == 0) {
        const std::string& written = temporary.empty() ? to : temporary;
        error = CopyOpenFile(source, info, target);
        if (close(target) != 0 && error == 0)
            error = errno;
        if (error == 0 && !temporary.empty() && rename(temporary.c_str(), to.c_str()) != 0)
            error = errno;
        if (error != 0)
            unlink(written.c_str());
    }
    close(source);
    return error;
}

int CopyLinkReplacing(const std::string& from, const std::string& to)
{
    struct stat info { };
    if (lstat(from.c_str(), &info) != 0)
        return errno;
    if (!S_ISLNK(info.st_mode))
        return EINVAL;
    struct stat existing { };
    if (lstat(to.c_str(), &existing) == 0 && SameEntry(info, existing))
        return 0;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
        const ssize_t length = readlink(from.c_str(), target.data(), target.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    std::string temporary;
    int error = CreateTemporaryBeside(
        to,
        [&target](const std::string& path) {
            return symlink(target.c_str(), path.c_str()) == 0 ? 0 : errno;
        },
        temporary);
    if (error == 0 && rename(temporary.c_str(), to.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
    }
    return error;
}

} // namespace talvik
