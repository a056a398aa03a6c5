#include "platform/TemporaryEntry.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace talvik {

namespace {

std::string FolderPartOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

std::string FreshName()
{
    static std::atomic<unsigned long> counter { 0 };
    const auto clock
        = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char name[64];
    std::snprintf(name, sizeof name, ".talvik-%ld-%lx-%lx", static_cast<long>(getpid()),
        counter.fetch_add(1), clock & 0xffffff);
    return name;
}

} // namespace

int CreateTemporaryBeside(const std::string& path,
    const std::function<int(const std::string&)>& create, std::string& temporary)
{
    const std::string folder = FolderPartOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + FreshName();
        const int error = create(temporary);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace talvik
