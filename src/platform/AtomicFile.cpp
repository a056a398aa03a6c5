#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"
#include "platform/PathText.h"
#include "platform/ReadAll.h"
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

Result<std::optional<std::string>> ReadWholeFile(const std::string& path, std::size_t maxBytes)
{
    using Read = Result<std::optional<std::string>>;
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.Valid()) {
        if (errno == ENOENT)
            return std::nullopt;
        return Read::Failure(FileErrorText("无法打开", path, LastSystemError()));
    }
    struct stat status { };
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        const int reason = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return Read::Failure(FileErrorText("无法读取", path, SystemError(reason)));
    }
    std::string bytes;
    if (const std::error_code error = ReadAll(file.Get(), maxBytes, bytes))
        return Read::Failure(
            FileErrorText(error.value() == EFBIG ? "文件过大" : "无法读取", path, error));
    return bytes;
}

Result<std::string> WriteTemporaryFile(const std::string& path, std::string_view bytes, mode_t mode)
{
    FileDescriptor file;
    std::string temporary;
    const std::error_code created = CreateTemporaryBeside(
        path,
        [&file](const std::string& name) {
            file
                = FileDescriptor(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            return file.Valid() ? std::error_code() : LastSystemError();
        },
        temporary);
    if (created)
        return Result<std::string>::Failure(
            FileErrorText("无法在其所在文件夹中写入", path, created));
    std::error_code error = WriteFlushed(file.Get(), bytes, mode);
    if (const std::error_code closed = file.Close(); !error)
        error = closed;
    if (error) {
        RemoveTemporary(temporary);
        return Result<std::string>::Failure(FileErrorText("无法写入", path, error));
    }
    return temporary;
}

Result<void> ReplaceFileAtomically(const std::string& path, const std::string& bytes)
{
    const std::string target = WriteTarget(path);
    struct stat status { };
    mode_t mode = NewFileMode();
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            const int reason = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return Result<void>::Failure(FileErrorText("无法写入", target, SystemError(reason)));
        }
        mode = status.st_mode & 07777;
    }

    const Result<std::string> temporary = WriteTemporaryFile(target, bytes, mode);
    if (!temporary)
        return Result<void>::Failure(temporary.Error());
    if (rename(temporary.Value().c_str(), target.c_str()) != 0) {
        const std::error_code error = LastSystemError();
        RemoveTemporary(temporary.Value());
        return Result<void>::Failure(FileErrorText("无法替换", target, error));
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
