#pragma once

#include <string>

namespace talvik {

// The five process-wide settings. The program keeps one instance as rg_qdl::AppSettings; the
// configuration load fills AppId, AppKey and NameTemplate, the language step FromLang and ToLang.
// All are written on the user-interface thread only.
struct AppSettings {
    std::string AppId;
    std::string AppKey;
    std::string NameTemplate;
    std::string FromLang;
    std::string ToLang;
};

} // namespace talvik
