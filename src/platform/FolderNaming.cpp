#include "platform/FolderNaming.h"

#include "platform/Result.h"

#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace talvik {

namespace {

// Types whose names are compared without regard to case whatever the folder. Not every header
// names them all, so the numbers are spelt out.
constexpr long FoldingTypes[] = {
    0x4d44, // FAT (msdos, vfat)
    0x2011bab0, // exFAT
    static_cast<long>(0xff534d42), // CIFS
    static_cast<long>(0xfe534d42), // SMB2
    0x517b, // SMB
};

// The flag of a folder whose names ext4, f2fs or tmpfs fold; older headers lack it.
constexpr unsigned long CasefoldFlag = 0x40000000;

bool HasAsciiLetter(const std::string& name)
{
    return std::any_of(name.begin(), name.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::string OtherCase(std::string name)
{
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

bool IsFoldingType(int folder)
{
    struct statfs info { };
    if (fstatfs(folder, &info) != 0)
        return false;
    const long type = static_cast<long>(info.f_type);
    return std::find(std::begin(FoldingTypes), std::end(FoldingTypes), type)
        != std::end(FoldingTypes);
}

bool HasCasefoldFlag(int folder)
{
    // FS_IOC_GETFLAGS writes an int, whatever its declared argument says.
    int flags = 0;
    return ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0
        && (static_cast<unsigned long>(flags) & CasefoldFlag) != 0;
}

// A name the listing lacks but the file system finds: it looked the name up without case. A few
// names are enough; a folder of names listed in both cases is a folder that keeps case.
bool FindsOtherCase(int folder, const std::vector<FolderEntry>& listed)
{
    int tries = 8;
    for (const FolderEntry& entry : listed) {
        if (!HasAsciiLetter(entry.Name))
            continue;
        if (tries-- == 0)
            return false;
        const std::string other = OtherCase(entry.Name);
        const bool listedToo = std::any_of(listed.begin(), listed.end(),
            [&other](const FolderEntry& e) { return e.Name == other; });
        if (listedToo)
            continue;
        struct stat info { };
        return fstatat(folder, other.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return false;
}

} // namespace

std::error_code QueryFolderNaming(
    int folder, const std::vector<FolderEntry>& listed, FolderNaming& naming)
{
    errno = 0;
    const long nameMax = fpathconf(folder, _PC_NAME_MAX);
    if (nameMax < 0 && errno != 0)
        return LastSystemError();
    naming.NameMax = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
    const bool folded
        = IsFoldingType(folder) || HasCasefoldFlag(folder) || FindsOtherCase(folder, listed);
    naming.Case = folded ? NameCase::Folded : NameCase::Exact;
    return {};
}

} // namespace talvik
