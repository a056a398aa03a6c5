#pragma once

#include <unistd.h>

namespace talvik {

// Owns one open file descriptor and closes it when it goes, so no way out of a function can
// leak it. Move-only: one owner at a time.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor)
        : Descriptor(descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (Descriptor >= 0)
            close(Descriptor);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : Descriptor(other.Release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            FileDescriptor old(Descriptor);
            Descriptor = other.Release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return Descriptor; }
    bool Valid() const { return Descriptor >= 0; }
    // Gives the descriptor up without closing it.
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
