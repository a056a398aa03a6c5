#pragma once

#include "platform/Result.h"

#include <system_error>
#include <unistd.h>

namespace talvik {

// Owns an open file descriptor and closes it when it goes, on every way out of a function.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor)
        : Descriptor(descriptor)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : Descriptor(other.Release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            CloseQuietly();
            Descriptor = other.Release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { CloseQuietly(); }

    int Get() const { return Descriptor; }
    bool Valid() const { return Descriptor >= 0; }

    // Gives up ownership: the caller closes the descriptor now.
    int Release()
    {
        const int descriptor = Descriptor;
        Descriptor = -1;
        return descriptor;
    }

    // Closes now and says whether that failed. Whoever wrote through the descriptor calls it: some
    // file systems report a failed write only when the file is closed.
    [[nodiscard]] std::error_code Close()
    {
        if (Descriptor < 0)
            return {};
        // The descriptor is gone whatever close says, so it is never closed twice.
        const int closed = ::close(Release());
        return closed == 0 ? std::error_code() : LastSystemError();
    }

private:
    // A descriptor that was only read, or whose writes already failed, has nothing left to report.
    void CloseQuietly()
    {
        if (Descriptor >= 0)
            ::close(Release());
    }

    int Descriptor = -1;
};

} // namespace talvik
