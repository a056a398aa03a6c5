#pragma once

#include <csignal>
#include <sys/resource.h>

namespace talvik::test {

// A file size limit makes writes fail part-way (EFBIG), as a full disk does, for as long as the
// object lives. It applies to the whole test process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Saved;
        limit.rlim_cur = bytes;
        Applied = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Applied = false;

private:
    rlimit Saved {};
    void (*OldHandler)(int) = nullptr;
};

} // namespace talvik::test
