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

// Types that swap two names in one step (renameat2 with RENAME_EXCHANGE): ext2/3/4, XFS, Btrfs,
// tmpfs and F2FS.
constexpr long ExchangingTypes[] = {
    0xef53, // ext2, ext3, ext4
    0x58465342, // XFS
    static_cast<long>(0x9123683e), // Btrfs
    0x01021994, // tmpfs
    static_cast<long>(0xf2f52010), // F2FS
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

template <std::size_t Count> bool IsOneOf(long type, const long (&types)[Count])
{
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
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
    struct statfs info { };
    const long type = fstatfs(folder, &info) == 0 ? static_cast<long>(info.f_type) : 0;
    naming.ExchangesNames = IsOneOf(type, ExchangingTypes);
    const bool folded
        = IsOneOf(type, FoldingTypes) || HasCasefoldFlag(folder) || FindsOtherCase(folder, listed);
    naming.Case = folded ? NameCase::Folded : NameCase::Exact;
    return {};
}

} // namespace talvik
