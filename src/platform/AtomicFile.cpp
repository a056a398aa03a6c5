#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"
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

// As many links as the system follows for one path before it gives up (ELOOP).
constexpr int MaxLinkHops = 40;

mode_t NewFileMode()
{
    // umask can only be read by setting it; set it straight back.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string FolderOfFile(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string WriteTarget(const std::string& path)
{
    // Follow the links at the name itself, including a last one whose target does not exist yet:
    // the user pointed the name there, and replacing the link with a file would undo that.
    std::string target = path;
    for (int hops = 0; hops < MaxLinkHops; ++hops) {
        std::string next(PATH_MAX, '\0');
        const ssize_t length = readlink(target.c_str(), next.data(), next.size());
        if (length < 0 || static_cast<std::size_t>(length) >= next.size())
            break;
        next.resize(static_cast<std::size_t>(length));
        target = next.starts_with('/') ? next : FolderOfFile(target) + "/" + next;
    }
    // One name for one file however its folder is reached, so that its lock is one lock too.
    char folder[PATH_MAX];
    if (realpath(FolderOfFile(target).c_str(), folder) == nullptr)
        return target;
    const std::string name = target.substr(target.rfind('/') + 1);
    return std::string(folder) == "/" ? "/" + name : std::string(folder) + "/" + name;
}

ReadOutcome ReadWholeFile(
    const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error)
{
    bytes.clear();
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.Valid()) {
        if (errno == ENOENT)
            return ReadOutcome::Missing;
        error = FileErrorText("无法打开", path, errno);
        return ReadOutcome::Failed;
    }
    struct stat status { };
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = FileErrorText("无法读取", path, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        return ReadOutcome::Failed;
    }
    // Files that grow while read (as under /proc) report a small size, so read to the end and
    // stop once past the limit.
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = FileErrorText("无法读取", path, errno);
            bytes.clear();
            return ReadOutcome::Failed;
        }
        if (count == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(count) > maxBytes) {
            error = FileErrorText("文件过大", path, EFBIG);
            bytes.clear();
            return ReadOutcome::Failed;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return ReadOutcome::Read;
}

bool WriteTemporaryFile(const std::string& path, std::string_view bytes, mode_t mode,
    std::string& temporary, std::string& error)
{
    FileDescriptor file;
    const int created = CreateTemporaryBeside(
        path,
        [&file](const std::string& name) {
            file
                = FileDescriptor(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            return file.Valid() ? 0 : errno;
        },
        temporary);
    if (created != 0) {
        error = FileErrorText("无法在其所在文件夹中写入", path, created);
        temporary.clear();
        return false;
    }
    const bool written = fchmod(file.Get(), mode) == 0 && WriteAll(file.Get(), bytes) == 0
        && fsync(file.Get()) == 0;
    const int writeError = errno;
    // Closed by hand: a file system may report a failed write only here.
    const bool closed = close(file.Release()) == 0;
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
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = FileErrorText("无法替换", target, errno);
        unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already on the disk either way.
    const FileDescriptor folder(
        open(FolderOfFile(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        fsync(folder.Get());
    return true;
}

} // namespace talvik
