/*
 * Reads a whole regular file up to a byte limit, and replaces a file so that readers see either
 * the old or the new content. ReplaceFileAtomically resolves a symbolic link to its target and
 * keeps that target's permission bits, taking them from the umask for a new file. It writes and
 * syncs a temporary file beside the target, renames it over the target, then syncs the folder.
 * Failures come back as text built by FileErrorText.
 */
#include "app/AtomicFile.h"

#include "platform/TemporaryEntry.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

// For example, "a/b" gives "a", "/x" gives "/" and "x" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a write should replace: the target of a symbolic link, else the path itself.
std::string WriteTarget(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails for a path that does not exist yet, and the path is then used as given.
    if (realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

mode_t NewFileMode()
{
    // umask can only be read by setting it; set it straight back.
    const mode_t mask = umask(0);
    umask(mask);
    // For example, a umask of 022 gives 0644.
    return 0666 & ~mask;
}

} // namespace

std::string FileErrorText(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

ReadOutcome ReadWholeFile(
    const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error)
{
    bytes.clear();
    // O_NONBLOCK keeps the open of a FIFO from hanging; such a file is then turned away by the
    // S_ISREG check.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return ReadOutcome::Missing;
        error = FileErrorText("无法打开", path, errno);
        return ReadOutcome::Failed;
    }
    struct stat status { };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        // If fstat failed, status is still zeroed, so the error reported is EINVAL.
        error = FileErrorText("无法读取", path, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        close(descriptor);
        return ReadOutcome::Failed;
    }
    // Files that grow while read (as under /proc) report a small size, so read to the end and
    // stop once past the limit.
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = FileErrorText("无法读取", path, errno);
            close(descriptor);
            return ReadOutcome::Failed;
        }
        if (count == 0)
            break;
        // Exactly maxBytes is accepted; one byte more fails and leaves bytes empty.
        if (bytes.size() + static_cast<std::size_t>(count) > maxBytes) {
            error = FileErrorText("文件过大", path, EFBIG);
            close(descriptor);
            bytes.clear();
            return ReadOutcome::Failed;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    close(descriptor);
    return ReadOutcome::Read;
}

bool WriteTemporaryFile(const std::string& path, std::string_view bytes, mode_t mode,
    std::string& temporary, std::string& error)
{
    int descriptor = -1;
    const int created = CreateTemporaryBeside(
        path,
        [&descriptor](const std::string& name) {
            // O_EXCL with mode 0600 keeps the new file to its owner until fchmod gives it the
            // final mode.
            descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return descriptor < 0 ? errno : 0;
        },
        temporary);
    if (created != 0) {
        error = FileErrorText("无法在其所在文件夹中写入", path, created);
        temporary.clear();
        return false;
    }
    const bool written = fchmod(descriptor, mode) == 0 && WriteAll(descriptor, bytes) == 0
        && fsync(descriptor) == 0;
    // errno is saved before close, which may overwrite it; if only close failed, its own errno is
    // reported instead.
    const int writeError = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed) {
        error = FileErrorText("无法写入", path, written ? errno : writeError);
        unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    return true;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    const std::string target = WriteTarget(path);
    struct stat status { };
    mode_t mode = NewFileMode();
    // stat follows links, but target is already resolved; a missing target keeps the umask-based
    // mode.
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            error = FileErrorText("无法写入", target, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
            return false;
        }
        mode = status.st_mode & 07777;
    }

    std::string temporary;
    if (!WriteTemporaryFile(target, bytes, mode, temporary, error))
        return false;
    // The temporary file sits in the target's folder, so the rename stays on one file system and
    // replaces the target in a single step.
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = FileErrorText("无法替换", target, errno);
        unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already on the disk either way.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, its sync is skipped and the replace still counts as done.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

} // namespace talvik
