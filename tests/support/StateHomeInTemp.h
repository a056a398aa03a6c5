#pragma once

#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace talvik::test {

// Points $XDG_STATE_HOME at a temporary folder for a whole test program, so the rename journals
// of the applies it runs never reach the user's own state folder. Register it once per program:
//     const auto* const Journals = testing::AddGlobalTestEnvironment(new StateHomeInTemp);
class StateHomeInTemp : public testing::Environment {
public:
    void SetUp() override
    {
        Folder = std::make_unique<TempFolder>();
        Variable = std::make_unique<EnvironmentVariable>("XDG_STATE_HOME", Folder->Path().c_str());
    }
    void TearDown() override
    {
        Variable.reset();
        Folder.reset();
    }

    // The journal folder the applies of the program use.
    std::string JournalFolder() const { return *Folder / "talvik"; }

private:
    std::unique_ptr<TempFolder> Folder;
    std::unique_ptr<EnvironmentVariable> Variable;
};

} // namespace talvik::test
