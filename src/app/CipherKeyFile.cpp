#include "app/CipherKeyFile.h"

#include "app/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvik {

namespace {

constexpr const char* KeyFileName = "cfg.key";

// Makes the folder and any missing parents, each only for the user.
bool MakeFolder(const std::string& folder, std::string& error)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = FileErrorText("无法创建文件夹", part, errno);
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat status { };
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = FileErrorText("无法使用文件夹", folder, ENOTDIR);
        return false;
    }
    // A folder we made earlier, or the user made, that others may enter is closed to them.
    if (status.st_uid == geteuid() && (status.st_mode & 077) != 0)
        chmod(folder.c_str(), status.st_mode & 0700);
    return true;
}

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

std::string DefaultKeyFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/')
        return std::string(configHome) + "/talvik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/talvik";
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.config/talvik";
    return {};
}

std::string CipherKeyPath(const std::string& folder)
{
    return folder + "/" + KeyFileName;
}

bool ReadCipherKey(const std::string& folder, std::string& key)
{
    key.clear();
    if (folder.empty())
        return false;
    const int descriptor
        = open(CipherKeyPath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status { };
    std::string bytes(CipherKeySize + 1, '\0');
    ssize_t count = -1;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        do
            count = read(descriptor, bytes.data(), bytes.size());
        while (count < 0 && errno == EINTR);
    }
    close(descriptor);
    // A key file of any other length is damaged; it deciphers nothing.
    if (count != static_cast<ssize_t>(CipherKeySize)) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return false;
    }
    key.assign(bytes.data(), CipherKeySize);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return true;
}

bool ObtainCipherKey(const std::string& folder, std::string& key, std::string& error)
{
    if (folder.empty() || folder[0] != '/') {
        error = "找不到保存密钥的文件夹";
        return false;
    }
    if (ReadCipherKey(folder, key))
        return true;
    if (!MakeFolder(folder, error))
        return false;
    // Another caller may be making the key at this very moment: the link step keeps whichever key
    // came first, and everyone reads that one back.
    if (!CreateCipherKey(folder, error))
        return false;
    if (ReadCipherKey(folder, key))
        return true;
    // Something is in the way that is no key we can read; we do not delete what we did not make,
    // so the user gets to look at it.
    struct stat status { };
    if (lstat(CipherKeyPath(folder).c_str(), &status) == 0)
        error = FileErrorText("密钥文件已损坏", CipherKeyPath(folder), EINVAL);
    else
        error = FileErrorText("无法读取密钥文件", CipherKeyPath(folder), EIO);
    return false;
}

} // namespace talvik
