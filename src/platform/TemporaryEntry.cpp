/*
 * Makes hidden temporary entries beside a target and recognises them later. Each name holds a
 * prefix, the creating process id, a counter for this process and low clock bits.
 * TemporaryEntryMaker can then read the id back, and ProcessIsRunning can tell whether the maker
 * of a leftover is gone.
 */
#include "platform/TemporaryEntry.h"

#include "platform/PathText.h"
#include "platform/Result.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace talvik {

namespace {

constexpr char TemporaryPrefix[] = ".talvik-";

std::string FreshName()
{
    static std::atomic<unsigned long> counter { 0 };
    const auto clock
        = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char name[64];
    // Only the low 24 bits of the clock are kept; within one process the counter alone keeps the
    // names apart.
    std::snprintf(name, sizeof name, "%s%ld-%lx-%lx", TemporaryPrefix, static_cast<long>(getpid()),
        counter.fetch_add(1), clock & 0xffffff);
    return name;
}

} // namespace

std::error_code CreateTemporaryBeside(
    const std::string& path, const EntryMaker& create, std::string& temporary)
{
    const std::string folder = FolderOfPath(path);
    // Any result other than EEXIST, success included, ends the loop. A hundred collisions in a row
    // give EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = JoinPath(folder, FreshName());
        const std::error_code error = create(temporary);
        if (error.value() != EEXIST)
            return error;
    }
    return SystemError(EEXIST);
}

std::optional<pid_t> TemporaryEntryMaker(std::string_view name)
{
    if (!name.starts_with(TemporaryPrefix))
        return std::nullopt;
    name.remove_prefix(sizeof TemporaryPrefix - 1);
    long process = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), process);
    // The digits must be followed by "-": ".talvik-12-x" gives 12, while ".talvik-12" gives
    // nothing.
    if (error != std::errc() || end == name.data() || end == name.data() + name.size()
        || *end != '-' || process <= 0)
        return std::nullopt;
    return static_cast<pid_t>(process);
}

bool ProcessIsRunning(pid_t process)
{
    // An error other than ESRCH, such as EPERM for a process of another user, still means the
    // process exists.
    return kill(process, 0) == 0 || errno != ESRCH;
}

} // namespace talvik
