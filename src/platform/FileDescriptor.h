#pragma once

#include <unistd.h>

namespace talvik {

// Owns one open file descriptor and closes it when it goes, so no way out of a function leaks it.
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
            if (Valid())
                close(Descriptor);
            Descriptor = other.Release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (Valid())
            close(Descriptor);
    }

    int Get() const { return Descriptor; }
    bool Valid() const { return Descriptor >= 0; }

    // Gives up ownership: the caller closes the descriptor.
    int Release()
    {
        const int descriptor = Descriptor;
        Descriptor = -1;
        return descriptor;
    }

private:
    int Descriptor = -1;
};

} // namespace talvik
