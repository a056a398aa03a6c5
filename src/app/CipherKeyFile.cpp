#include "app/CipherKeyFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FileErrorText.h"
#include "platform/PathText.h"
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

constexpr const char* KeyFileName = "cfg.key";

using KeyRead = Result<std::optional<std::string>>;

// Writes a fresh key beside the key file and links it into place unless a key is there already.
Result<void> CreateCipherKey(const std::string& folder)
{
    unsigned char key[CipherKeySize];
    if (RAND_bytes(key, sizeof key) != 1)
        return Result<void>::Failure("无法生成随机密钥");
    const std::string path = CipherKeyPath(folder);
    std::string temporary;
    const std::error_code written = WriteTemporaryFile(
        path, std::string_view(reinterpret_cast<char*>(key), sizeof key), 0600, temporary);
    OPENSSL_cleanse(key, sizeof key);
    if (written)
        return Result<void>::Failure(FileErrorText("无法在其所在文件夹中写入", path, written));
    const bool linked = link(temporary.c_str(), path.c_str()) == 0;
    const std::error_code linkError = linked ? std::error_code() : LastSystemError();
    // The temporary name has done its job either way; a copy of the key left under it would only
    // be a second key file.
    unlink(temporary.c_str());
    // Another process linking its key first is fine: everyone then uses that one.
    if (linkError && linkError.value() != EEXIST)
        return Result<void>::Failure(FileErrorText("无法写入密钥文件", path, linkError));
    return {};
}

} // namespace

std::string CipherKeyPath(const std::string& folder)
{
    return JoinPath(folder, KeyFileName);
}

KeyRead ReadCipherKey(const std::string& folder)
{
    if (folder.empty())
        return std::nullopt;
    const std::string path = CipherKeyPath(folder);
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.Valid()) {
        if (errno == ENOENT)
            return std::nullopt;
        return KeyRead::Failure(FileErrorText("无法读取密钥文件", path, LastSystemError()));
    }
    struct stat status { };
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return KeyRead::Failure(FileErrorText("密钥文件已损坏", path, SystemError(EINVAL)));
    // Whoever owns the key file can read every key it protects, and could have chosen it; a key
    // that is not our own protects nothing.
    if (status.st_uid != geteuid()) {
        return KeyRead::Failure(
            FileErrorText("密钥文件属于其他用户,不予使用", path, SystemError(EPERM)));
    }
    if ((status.st_mode & 077) != 0 && fchmod(file.Get(), 0600) != 0) {
        return KeyRead::Failure(
            FileErrorText("密钥文件可被他人读取,且无法改回仅本人可读", path, LastSystemError()));
    }
    std::string bytes(CipherKeySize + 1, '\0');
    ssize_t count = -1;
    do
        count = read(file.Get(), bytes.data(), bytes.size());
    while (count < 0 && errno == EINTR);
    const std::error_code readError = count < 0 ? LastSystemError() : SystemError(EINVAL);
    // A key file of any other length is damaged; it deciphers nothing.
    std::optional<std::string> key;
    if (count == static_cast<ssize_t>(CipherKeySize))
        key.emplace(bytes.data(), CipherKeySize);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    if (!key)
        return KeyRead::Failure(FileErrorText("密钥文件已损坏", path, readError));
    return key;
}

Result<std::string> ObtainCipherKey(const std::string& folder)
{
    using Key = Result<std::string>;
    if (folder.empty() || folder[0] != '/')
        return Key::Failure("找不到保存密钥的文件夹");
    KeyRead existing = ReadCipherKey(folder);
    if (!existing)
        return Key::Failure(existing.Error());
    if (existing.Value())
        return std::move(*existing.Value());
    std::string failedFolder;
    if (const std::error_code made = MakePrivateFolder(folder, failedFolder))
        return Key::Failure(FileErrorText("无法创建文件夹", failedFolder, made));
    // Another caller may be making the key at this very moment: the link step keeps whichever key
    // came first, and everyone reads that one back.
    if (const Result<void> created = CreateCipherKey(folder); !created)
        return Key::Failure(created.Error());
    KeyRead made = ReadCipherKey(folder);
    if (!made)
        return Key::Failure(made.Error());
    // Removed again between our link and our read.
    if (!made.Value())
        return Key::Failure(
            FileErrorText("无法读取密钥文件", CipherKeyPath(folder), SystemError(ENOENT)));
    return std::move(*made.Value());
}

} // namespace talvik
