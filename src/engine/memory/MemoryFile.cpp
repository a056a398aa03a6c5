#include "engine/memory/MemoryFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileErrorText.h"
#include "platform/FolderSync.h"
#include "platform/NoReplaceRename.h"
#include "platform/PathText.h"
#include "platform/PrivateFolder.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

constexpr const char* WalSuffix = "-wal";
constexpr const char* SharedMemorySuffix = "-shm";
// Set-aside names tried within one second before giving up.
constexpr int SetAsideTries = 100;

// An entry at one of the memory's names: absent is fine; a link, anything else than `kind`, or one
// another user owns is refused. One of ours that others may use is closed to them.
Result<void> CheckEntry(const std::string& path, mode_t kind, mode_t privateMode)
{
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return {};
        return Result<void>::Failure(FileErrorText("无法访问翻译记忆库", path, errno));
    }
    if (S_ISLNK(status.st_mode))
        return Result<void>::Failure(
            FileErrorText("翻译记忆库的位置是符号链接,不予使用", path, ELOOP));
    if ((status.st_mode & S_IFMT) != kind)
        return Result<void>::Failure(FileErrorText("翻译记忆库的位置被占用", path,
            kind == S_IFDIR ? ENOTDIR : (S_ISDIR(status.st_mode) ? EISDIR : EINVAL)));
    // Entries in it are what the program reads back as its own translations: only this user's
    // are believed, as with the rename journals.
    if (status.st_uid != FileSystemUser())
        return Result<void>::Failure("翻译记忆库属于其他用户 (uid " + std::to_string(status.st_uid)
            + "), 不予使用: " + path);
    if ((status.st_mode & 077) != 0 && chmod(path.c_str(), privateMode) != 0)
        return Result<void>::Failure(FileErrorText("无法把翻译记忆库改为仅本人可用", path, errno));
    return {};
}

// SQLite would make the file with the umask's mode, and its "-wal" and "-shm" files take the
// database file's mode: made here first, all three are the owner's alone.
Result<void> CreateIfMissing(const std::string& path)
{
    FileDescriptor file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid()) {
        // Another program made it first, or it was there already.
        if (errno == EEXIST)
            return {};
        return Result<void>::Failure(FileErrorText("无法创建翻译记忆库", path, errno));
    }
    if (const std::error_code closed = file.Close())
        return Result<void>::Failure(FileErrorText("无法创建翻译记忆库", path, closed));
    // The new name reaches the disk, so what SQLite later flushes into the file is not lost with
    // it in a power cut. Failing leaves that to the file system.
    static_cast<void>(SyncFolder(FolderOfPath(path)));
    return {};
}

std::string TimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

bool IsTaken(const std::string& path)
{
    struct stat status { };
    return lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

} // namespace

std::string DefaultMemoryPath()
{
    const std::string base = UserBaseFolder("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? std::string() : JoinPath(JoinPath(base, "talvik"), "memory.sqlite");
}

Result<void> PrepareMemoryFile(const std::string& path)
{
    if (path.empty() || path.front() != '/' || !IsEntryName(LastPathPart(path)))
        return Result<void>::Failure(FileErrorText("翻译记忆库的路径无效", path, EINVAL));
    const std::string folder = FolderOfPath(path);
    // The folder is checked before it is made: making it would follow a link at its name.
    if (Result<void> checked = CheckEntry(folder, S_IFDIR, 0700); !checked)
        return checked;
    std::string failedFolder;
    if (const std::error_code made = MakePrivateFolder(folder, failedFolder))
        return Result<void>::Failure(FileErrorText("无法创建文件夹", failedFolder, made));
    if (Result<void> checked = CheckEntry(folder, S_IFDIR, 0700); !checked)
        return checked;
    for (const char* suffix : { "", WalSuffix, SharedMemorySuffix })
        if (Result<void> checked = CheckEntry(path + suffix, S_IFREG, 0600); !checked)
            return checked;
    return CreateIfMissing(path);
}

MemoryFileIdentity IdentityOf(const std::string& path)
{
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0)
        return {};
    return { status.st_dev, status.st_ino };
}

Result<std::string> SetAsideDamaged(const std::string& path, MemoryFileIdentity damaged)
{
    const std::string stamp = path + ".damaged-" + TimeText();
    std::string aside = stamp;
    for (int attempt = 2;
         IsTaken(aside) || IsTaken(aside + WalSuffix) || IsTaken(aside + SharedMemorySuffix);
         ++attempt) {
        if (attempt > SetAsideTries)
            return Result<std::string>::Failure(
                FileErrorText("无法把损坏的翻译记忆库移到一旁", path, EEXIST));
        aside = stamp + "-" + std::to_string(attempt);
    }
    // Another program starting at the same moment moved it first, and may have made a new one
    // already; that one says so.
    if (IdentityOf(path) != damaged)
        return std::string();
    // The three files move together, so they stay a pair for SQLite under the new name, also
    // for a program that has them open still; the log and its index first, so that a new
    // database made at `path` never finds the old ones beside it.
    for (const char* suffix : { WalSuffix, SharedMemorySuffix, "" }) {
        const std::error_code moved = RenameNoReplace(path + suffix, aside + suffix);
        if (moved.value() == ENOENT && *suffix == '\0')
            return std::string();
        if (moved && moved.value() != ENOENT)
            return Result<std::string>::Failure(
                FileErrorText("无法把损坏的翻译记忆库移到一旁", path + suffix, moved));
    }
    return aside;
}

} // namespace talvik
