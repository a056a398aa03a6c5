#pragma once

#include "support/TempFolder.h"

#include <string>

namespace talvik::test {

// The file systems that compare names without regard to case which a test can mount from an
// image: FAT (the kernel's vfat), exFAT through FUSE (exfat-fuse), and an ext4 folder with
// casefolding.
enum class FoldingKind { Vfat, ExfatFuse, Ext4Casefold };

const char* NameOf(FoldingKind kind);

// A small image of the kind made in a temporary folder and mounted through a loop device for as
// long as the object lives. Needs root, the kernel's support and the kind's tools (dosfstools,
// exfatprogs with exfat-fuse, e2fsprogs); without them Mounted() is false and Reason() says why,
// for the test to skip with.
class FoldingFileSystem {
public:
    explicit FoldingFileSystem(FoldingKind kind);
    ~FoldingFileSystem();
    FoldingFileSystem(const FoldingFileSystem&) = delete;
    FoldingFileSystem& operator=(const FoldingFileSystem&) = delete;

    bool Mounted() const { return Ready; }
    const std::string& Reason() const { return WhyNot; }
    // A folder on it whose names fold case, empty at first.
    const std::string& Folder() const { return FoldedFolder; }

private:
    bool Mount(FoldingKind kind);

    TempFolder Work;
    std::string MountPoint;
    std::string FoldedFolder;
    bool Unmount = false; // mounted, though perhaps not ready for use
    bool Ready = false;
    std::string WhyNot;
};

} // namespace talvik::test
