#pragma once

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
            Close();
            Descriptor = other.Release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }

    int Get() const { return Descriptor; }
    bool Valid() const { return Descriptor >= 0; }

    // Gives up ownership: the caller closes the descriptor now.
    int Release()
    {
        const int descriptor = Descriptor;
        Descriptor = -1;
        return descriptor;
    }

private:
    void Close()
    {
        if (Descriptor >= 0)
            close(Descriptor);
        Descriptor = -1;
    }

    int Descriptor = -1;
};

} // namespace talvik
