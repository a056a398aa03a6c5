#include "app/ConfigLocation.h"

#include "platform/ExecutableFolder.h"
#include "platform/FolderAccess.h"
#include "platform/PathText.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace talvik {

namespace {

constexpr const char* ConfigFileName = "cfg.ini";

std::string AccountHome()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

} // namespace

std::string UserConfigFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/')
        return JoinPath(configHome, "talvik");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return JoinPath(home, ".config/talvik");
    const std::string accountHome = AccountHome();
    if (!accountHome.empty())
        return JoinPath(accountHome, ".config/talvik");
    return {};
}

ConfigLocation ChooseConfigLocation(const std::string& executableFolder,
    bool executableFolderWritable, bool configBesideExecutable, const std::string& userFolder)
{
    if (!executableFolder.empty() && (executableFolderWritable || configBesideExecutable))
        return { JoinPath(executableFolder, ConfigFileName), userFolder, false };
    if (userFolder.empty())
        return { {}, {}, false };
    return { JoinPath(userFolder, ConfigFileName), userFolder, true };
}

ConfigLocation ConfigLocation::Default()
{
    const std::string executableFolder = ExecutableFolder();
    const bool known = !executableFolder.empty();
    return ChooseConfigLocation(executableFolder, known && IsWritableFolder(executableFolder),
        known && EntryExists(JoinPath(executableFolder, ConfigFileName)), UserConfigFolder());
}

std::string ConfigFilePath()
{
    return ConfigLocation::Default().FilePath;
}

} // namespace talvik
