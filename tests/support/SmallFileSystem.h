#pragma once

#include <cstddef>
#include <string>

namespace talvik::test {

// A tmpfs of a few hundred KiB mounted on an existing empty folder for as long as the object
// lives, so that a test sees a real full disk (ENOSPC). Mounting needs root; without it, or where
// the kernel refuses, Mounted() is false and Reason() says why, for the test to skip with.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, std::size_t kibibytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return IsMounted; }
    const std::string& Reason() const { return WhyNot; }

private:
    std::string Folder;
    bool IsMounted = false;
    std::string WhyNot;
};

} // namespace talvik::test
