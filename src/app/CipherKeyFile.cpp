#include "app/CipherKeyFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

constexpr const char* KeyFileName = "cfg.key";

// Writes a fresh key beside the key file and links it into place unless a key is there already.
bool CreateCipherKey(const std::string& folder, std::string& error)
{
    unsigned char key[CipherKeySize];
    if (RAND_bytes(key, sizeof key) != 1) {
        error = "无法生成随机密钥";
        return false;
    }
    std::string temporary;
    const bool written = WriteTemporaryFile(CipherKeyPath(folder),
        std::string_view(reinterpret_cast<char*>(key), sizeof key), 0600, temporary, error);
    OPENSSL_cleanse(key, sizeof key);
    if (!written)
        return false;
    const bool linked = link(temporary.c_str(), CipherKeyPath(folder).c_str()) == 0;
    const int linkError = linked ? 0 : errno;
    unlink(temporary.c_str());
    // Another process linking its key first is fine: everyone then uses that one.
    if (!linked && linkError != EEXIST) {
        error = FileErrorText("无法写入密钥文件", CipherKeyPath(folder), linkError);
        return false;
    }
    return true;
}

} // namespace

std::string CipherKeyPath(const std::string& folder)
{
    return folder + "/" + KeyFileName;
}

ReadOutcome ReadCipherKey(const std::string& folder, std::string& key, std::string& error)
{
    key.clear();
    if (folder.empty())
        return ReadOutcome::Missing;
    const std::string path = CipherKeyPath(folder);
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.Valid()) {
        if (errno == ENOENT)
            return ReadOutcome::Missing;
        error = FileErrorText("无法读取密钥文件", path, errno);
        return ReadOutcome::Failed;
    }
    struct stat status { };
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = FileErrorText("密钥文件已损坏", path, EINVAL);
        return ReadOutcome::Failed;
    }
    // Whoever owns the key file can read every key it protects, and could have chosen it; a key
    // that is not our own protects nothing.
    if (status.st_uid != geteuid()) {
        error = FileErrorText("密钥文件属于其他用户,不予使用", path, EPERM);
        return ReadOutcome::Failed;
    }
    if ((status.st_mode & 077) != 0 && fchmod(file.Get(), 0600) != 0) {
        error = FileErrorText("密钥文件可被他人读取,且无法改回仅本人可读", path, errno);
        return ReadOutcome::Failed;
    }
    std::string bytes(CipherKeySize + 1, '\0');
    ssize_t count = -1;
    do
        count = read(file.Get(), bytes.data(), bytes.size());
    while (count < 0 && errno == EINTR);
    // A key file of any other length is damaged; it deciphers nothing.
    const bool whole = count == static_cast<ssize_t>(CipherKeySize);
    if (whole)
        key.assign(bytes.data(), CipherKeySize);
    else
        error = FileErrorText("密钥文件已损坏", path, count < 0 ? errno : EINVAL);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return whole ? ReadOutcome::Read : ReadOutcome::Failed;
}

bool ObtainCipherKey(const std::string& folder, std::string& key, std::string& error)
{
    if (folder.empty() || folder[0] != '/') {
        error = "找不到保存密钥的文件夹";
        return false;
    }
    const ReadOutcome existing = ReadCipherKey(folder, key, error);
    if (existing != ReadOutcome::Missing)
        return existing == ReadOutcome::Read;
    std::string failedFolder;
    if (const std::error_code made = MakePrivateFolder(folder, failedFolder)) {
        error = FileErrorText("无法创建文件夹", failedFolder, made.value());
        return false;
    }
    // Another caller may be making the key at this very moment: the link step keeps whichever key
    // came first, and everyone reads that one back.
    if (!CreateCipherKey(folder, error))
        return false;
    switch (ReadCipherKey(folder, key, error)) {
    case ReadOutcome::Read:
        return true;
    case ReadOutcome::Missing:
        // Removed again between our link and our read.
        error = FileErrorText("无法读取密钥文件", CipherKeyPath(folder), ENOENT);
        return false;
    case ReadOutcome::Failed:
        return false;
    }
    return false;
}

} // namespace talvik
