#pragma once

#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

namespace talvik::test {

// For as long as it lives, the user's configuration, state and data folders ($XDG_CONFIG_HOME,
// $XDG_STATE_HOME, $XDG_DATA_HOME) are fresh temporary folders, so that a test program that drives
// the real windows never reads or writes the user's own cipher key, rename journals or
// translation memory, and starts from none. Make one at the start of a test program's main.
class IsolatedUserFolders {
public:
    std::string ConfigFolder() const { return Home / "config"; }
    std::string StateFolder() const { return Home / "state"; }
    std::string DataFolder() const { return Home / "data"; }

private:
    TempFolder Home;
    EnvironmentVariable Config { "XDG_CONFIG_HOME", (Home / "config").c_str() };
    EnvironmentVariable State { "XDG_STATE_HOME", (Home / "state").c_str() };
    EnvironmentVariable Data { "XDG_DATA_HOME", (Home / "data").c_str() };
};

} // namespace talvik::test
