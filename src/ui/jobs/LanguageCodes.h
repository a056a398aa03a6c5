#pragma once

#include <string>

// The languages a run translates from and to, as codes (a local target's code for the targets
// converted on this machine), from the window's two lists.
struct LanguageCodes {
    std::string From;
    std::string To;
};
