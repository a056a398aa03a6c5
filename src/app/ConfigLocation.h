#pragma once

#include <string>

namespace talvik {

// Where cfg.ini and the user's key folder are. The program uses Default(); tests use their own.
struct ConfigLocation {
    std::string FilePath;
    std::string KeyFolder;
    // The file's folder is made, for the user only, by the first save. Set for the user's own
    // configuration folder, which may not exist yet; a folder beside the executable always does.
    bool MakeFolderOnSave = false;

    // cfg.ini as ChooseConfigLocation finds it for the running program and the user's key folder.
    // Looked up anew at every call.
    static ConfigLocation Default();
};

// The user's own configuration folder for this program, which holds the key file and, for an
// installed program, cfg.ini: $XDG_CONFIG_HOME/talvik, else $HOME/.config/talvik, else
// .config/talvik in the home folder of the user's account. Only absolute variables count. Empty
// when no home is known.
std::string UserConfigFolder();

// Which cfg.ini the program uses. The program is meant to be carried around with its settings,
// so cfg.ini beside the executable is used whenever it is there or can be made there. Only an
// installed program, whose folder (such as /usr/bin) it cannot write, keeps it in the user's
// folder instead; so does one whose executable path cannot be read (empty executableFolder).
// The working folder never plays a part. With neither folder known, FilePath is empty.
ConfigLocation ChooseConfigLocation(const std::string& executableFolder,
    bool executableFolderWritable, bool configBesideExecutable, const std::string& userFolder);

} // namespace talvik
