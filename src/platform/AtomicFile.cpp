#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"
#include "platform/PathText.h"
#include "platform/ReadAll.h"
#include "platform/Result.h"
#include "platform/TemporaryEntry.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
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

std::error_code WriteFlushed(int file, std::string_view bytes, mode_t mode)
{
    if (fchmod(file, mode) != 0)
        return LastSystemError();
    if (const std::error_code error = WriteAll(file, bytes))
        return error;
    if (fsync(file) != 0)
        return LastSystemError();
    return {};
}

// Takes away a temporary file that will not be used. Cleaning up after a failure: the failure
// itself is what gets reported.
void RemoveTemporary(const std::string& temporary)
{
    unlink(temporary.c_str());
}

} // namespace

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
        target = next.starts_with('/') ? next : JoinPath(FolderOfPath(target), next);
    }
    // One name for one file however its folder is reached, so that its lock is one lock too.
    char folder[PATH_MAX];
    if (realpath(FolderOfPath(target).c_str(), folder) == nullptr)
        return target;
    return JoinPath(folder, LastPathPart(target));
}

std::error_code ReadWholeFile(
    const std::string& path, std::size_t maxBytes, std::optional<std::string>& bytes)
{
    bytes.reset();
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.Valid())
        return errno == ENOENT ? std::error_code() : LastSystemError();
    struct stat status { };
    if (fstat(file.Get(), &status) != 0)
        return LastSystemError();
    if (!S_ISREG(status.st_mode))
        return SystemError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    std::string read;
    if (const std::error_code error = ReadAll(file.Get(), maxBytes, read))
        return error;
    bytes = std::move(read);
    return {};
}

std::error_code WriteTemporaryFile(
    const std::string& path, std::string_view bytes, mode_t mode, std::string& temporary)
{
    FileDescriptor file;
    const std::error_code created = CreateTemporaryBeside(
        path,
        [&file](const std::string& name) {
            file
                = FileDescriptor(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            return file.Valid() ? std::error_code() : LastSystemError();
        },
        temporary);
    if (created)
        return created;
    std::error_code error = WriteFlushed(file.Get(), bytes, mode);
    if (const std::error_code closed = file.Close(); !error)
        error = closed;
    if (error)
        RemoveTemporary(temporary);
    return error;
}

std::error_code ReplaceFileAtomically(const std::string& path, const std::string& bytes)
{
    const std::string target = WriteTarget(path);
    struct stat status { };
    mode_t mode = NewFileMode();
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return SystemError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        mode = status.st_mode & 07777;
    }

    std::string temporary;
    if (const std::error_code written = WriteTemporaryFile(target, bytes, mode, temporary))
        return written;
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const std::error_code error = LastSystemError();
        RemoveTemporary(temporary);
        return error;
    }
    // Make the rename itself durable. The data is already on the disk either way, so a folder
    // that cannot be flushed leaves nothing to report.
    const FileDescriptor folder(
        open(FolderOfPath(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        fsync(folder.Get());
    return {};
}

} // namespace talvik
