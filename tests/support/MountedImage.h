#pragma once

#include "support/TempFolder.h"

#include <string>

namespace talvik::test {

// The file systems a test can mount from an image: those that compare names without regard to
// case, FAT (the kernel's vfat), exFAT through FUSE (exfat-fuse, which keeps neither birth times
// nor file handles) and an ext4 folder with casefolding; and ext4 made with 128-byte inodes, which
// keep no birth times.
enum class ImageKind { Vfat, ExfatFuse, Ext4Casefold, Ext4WithoutBirthTimes };

const char* NameOf(ImageKind kind);

// A small image of the kind made in a temporary folder and mounted through a loop device for as
// long as the object lives. Needs root, the kernel's support and the kind's tools (dosfstools,
// exfatprogs with exfat-fuse, e2fsprogs); without them Mounted() is false and Reason() says why,
// for the test to skip with.
class MountedImage {
public:
    explicit MountedImage(ImageKind kind);
    ~MountedImage();
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    bool Mounted() const { return Ready; }
    const std::string& Reason() const { return WhyNot; }
    // A folder on it, empty at first: for the folding kinds, one whose names fold case.
    const std::string& Folder() const { return FoldedFolder; }

private:
    bool Mount(ImageKind kind);

    TempFolder Work;
    std::string MountPoint;
    std::string FoldedFolder;
    bool Unmount = false; // mounted, though perhaps not ready for use
    bool Ready = false;
    std::string WhyNot;
};

} // namespace talvik::test
