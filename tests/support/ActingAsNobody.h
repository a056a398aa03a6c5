#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace talvik::test {

// Root passes permission bits by, so a folder is tried as an ordinary user: the file-system
// identity of this thread alone is changed for as long as the object lives. Does nothing when the
// process is not root.
class ActingAsNobody {
public:
    ActingAsNobody()
    {
        if (geteuid() != 0)
            return;
        setfsgid(65534);
        setfsuid(65534);
        Changed = true;
    }
    ~ActingAsNobody()
    {
        if (!Changed)
            return;
        setfsuid(0);
        setfsgid(0);
    }
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;

private:
    bool Changed = false;
};

} // namespace talvik::test
