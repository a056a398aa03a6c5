#include "platform/TemporaryEntry.h"

#include "platform/PathText.h"
#include "platform/Result.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace talvik {

namespace {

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

std::error_code CreateTemporaryBeside(
    const std::string& path, const EntryMaker& create, std::string& temporary)
{
    const std::string folder = FolderOfPath(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = JoinPath(folder, FreshName());
        const std::error_code error = create(temporary);
        if (error.value() != EEXIST)
            return error;
    }
    return SystemError(EEXIST);
}

} // namespace talvik
