/*
 * Finds the user's home and base folders, preferring an absolute path from the environment and
 * falling back to the account record; UserBaseFolder builds on HomeFolder.
 */
#include "platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace talvik {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    // getpwuid_r stores the record's strings in this buffer, so a record larger than 16384 bytes
    // fails and the result is empty.
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string UserBaseFolder(const char* variable, std::string_view underHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return home + std::string(underHome);
}

} // namespace talvik
