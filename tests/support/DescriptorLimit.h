#pragma once

#include <sys/resource.h>

namespace talvik::test {

// Lowers the number of files the test process may hold open, for as long as the object lives, to
// show that a job's use of descriptors stays bounded however many entries it meets.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t descriptors)
    {
        getrlimit(RLIMIT_NOFILE, &Saved);
        rlimit limit = Saved;
        limit.rlim_cur = descriptors;
        Applied = setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &Saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    bool Applied = false;

private:
    rlimit Saved {};
};

} // namespace talvik::test
