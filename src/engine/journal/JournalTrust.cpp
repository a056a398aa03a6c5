/*
 * Checks the journal folder, and opens journals only when they belong to this user and others
 * cannot write to them. CheckJournalFolder works by path and may tighten the folder's mode.
 * OpenTrustedJournal checks the descriptor it has just opened, so its checks apply to the very
 * file that will be read.
 */
#include "engine/journal/JournalTrust_p.h"

#include "platform/FileErrorText.h"
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

std::string OwnerText(const struct stat& status)
{
    return "属于其他用户 (uid " + std::to_string(status.st_uid) + ")";
}

} // namespace

Result<void> CheckJournalFolder(const std::string& folder)
{
    const std::string refused = "无法使用重命名日志文件夹 " + folder + ": ";
    struct stat status { };
    if (stat(folder.c_str(), &status) != 0) {
        // Nothing at the folder's place, or no folder could be there: it holds no journals.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return Result<void>::Failure(FileErrorText("无法使用重命名日志文件夹", folder, errno));
    }
    if (!S_ISDIR(status.st_mode))
        return Result<void>::Failure(refused + "不是文件夹");
    // A folder owned by anyone else is refused rather than changed.
    if (status.st_uid != FileSystemUser())
        return Result<void>::Failure(refused + OwnerText(status));
    // Removes group and other permission bits and keeps the owner's, so 0755 or 0750 becomes 0700.
    if ((status.st_mode & 077) != 0 && chmod(folder.c_str(), status.st_mode & 0700) != 0)
        return Result<void>::Failure(
            FileErrorText("无法关闭重命名日志文件夹的他人访问", folder, errno));
    return {};
}

Result<FileDescriptor> OpenTrustedJournal(const std::string& path)
{
    // O_NOFOLLOW refuses a link at the final name, and O_NONBLOCK keeps the open from waiting on a
    // FIFO, which the type check below then rejects.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.Valid())
        return Result<FileDescriptor>::Failure(FileErrorText("无法打开重命名日志", path, errno));
    const std::string refused = "不使用重命名日志 " + path + ": ";
    struct stat status { };
    if (fstat(file.Get(), &status) != 0)
        return Result<FileDescriptor>::Failure(FileErrorText("无法读取重命名日志", path, errno));
    if (!S_ISREG(status.st_mode))
        return Result<FileDescriptor>::Failure(refused + "不是文件");
    if (status.st_uid != FileSystemUser())
        return Result<FileDescriptor>::Failure(refused + OwnerText(status));
    // 022 covers the group and other write bits; others may still read the file.
    if ((status.st_mode & 022) != 0)
        return Result<FileDescriptor>::Failure(refused + "其他用户可以写入");
    return file;
}

} // namespace talvik
