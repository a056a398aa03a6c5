#pragma once

#include "app/ServicePlan.h"

#include <string>

namespace talvik {

// The process-wide settings. The program keeps one instance as rg_qdl::AppSettings; the
// configuration load fills AppId, AppKey, NameTemplate, the plan values and PinyinStyle, the
// language step FromLang and ToLang. All are written on the user-interface thread only.
struct AppSettings {
    std::string AppId;
    std::string AppKey;
    std::string NameTemplate;
    std::string FromLang;
    std::string ToLang;
    // What the service plan allows: requests a second, characters in one request.
    int RequestsPerSecond = RequestsPerSecondRange.Default;
    int CharactersPerRequest = CharactersPerRequestRange.Default;
    // Runs look names up in the translation memory, and keep what the service and the user give.
    bool UseMemory = MemorySwitchRange.Default != 0;
    // How "拼音/罗马字(本地)" writes words: a word of PinyinStyleChoices (ConfigFile.h).
    std::string PinyinStyle = "spaced";
};

} // namespace talvik
