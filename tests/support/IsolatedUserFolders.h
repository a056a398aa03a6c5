#pragma once

#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

namespace talvik::test {

// For as long as it lives, the user's configuration and state folders ($XDG_CONFIG_HOME,
// $XDG_STATE_HOME) are fresh temporary folders, so that a test program that drives the real
// windows never reads or writes the user's own cipher key or rename journals, and starts from
// none. Make one at the start of a test program's main.
class IsolatedUserFolders {
public:
    std::string ConfigFolder() const { return Home / "config"; }
    std::string StateFolder() const { return Home / "state"; }

private:
    TempFolder Home;
    EnvironmentVariable Config { "XDG_CONFIG_HOME", (Home / "config").c_str() };
    EnvironmentVariable State { "XDG_STATE_HOME", (Home / "state").c_str() };
};

} // namespace talvik::test
