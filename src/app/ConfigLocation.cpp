/*
 * Decides where cfg.ini and the key folder live: Default gathers the facts about the running
 * executable and the user's folder, and ChooseConfigLocation makes the choice from them alone, so
 * it can be called with any facts.
 */
#include "app/ConfigLocation.h"

#include "platform/ExecutableFolder.h"
#include "platform/FolderAccess.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

namespace talvik {

namespace {

constexpr const char* ConfigFileName = "cfg.ini";

} // namespace

std::string UserConfigFolder()
{
    const std::string base = UserBaseFolder("XDG_CONFIG_HOME", "/.config");
    return base.empty() ? std::string() : JoinPath(base, "talvik");
}

ConfigLocation ChooseConfigLocation(const std::string& executableFolder,
    bool executableFolderWritable, bool configBesideExecutable, const std::string& userFolder)
{
    // The key folder stays the user's own even when cfg.ini sits beside the executable, and that
    // folder already exists, so no folder is made on save.
    if (!executableFolder.empty() && (executableFolderWritable || configBesideExecutable))
        return { JoinPath(executableFolder, ConfigFileName), userFolder, false };
    if (userFolder.empty())
        return { {}, {}, false };
    return { JoinPath(userFolder, ConfigFileName), userFolder, true };
}

ConfigLocation ConfigLocation::Default()
{
    const std::string executableFolder = ExecutableFolder();
    // With no executable folder, both checks are skipped and the user's folder is chosen.
    const bool known = !executableFolder.empty();
    return ChooseConfigLocation(executableFolder, known && IsWritableFolder(executableFolder),
        known && EntryExists(JoinPath(executableFolder, ConfigFileName)), UserConfigFolder());
}

} // namespace talvik
