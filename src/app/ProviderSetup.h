#pragma once

#include "app/ConfigFile.h"

#include <optional>
#include <string>

namespace talvik {

// The translation providers the configuration can choose, by [CONFIG] PROVIDER.
enum class ProviderChoice { Baidu, OpenAi, Tencent, DeepL };

// The provider a [CONFIG] PROVIDER value chooses: "baidu", "openai", "tencent" or "deepl" in
// any letter case; anything else, an empty value included, chooses Baidu.
ProviderChoice ChosenProvider(const std::string& keyword);
// The keyword of a provider, as the file holds it.
const char* ProviderKeyword(ProviderChoice provider);

// A setting a provider cannot run without: where it is in cfg.ini and what the settings window
// calls it.
struct MissingSetting {
    const char* Section;
    const char* Key;
    const char* Caption;
};

// The first setting the chosen provider lacks, or none when it can run: the id and key of the
// default provider; the address (http:// or https://) and model of an OpenAI-compatible server,
// whose key may be empty; Tencent's SecretId and SecretKey; DeepL's key. An address given for
// Tencent or DeepL must be http:// or https:// too. The start opens the settings window while
// there is one.
std::optional<MissingSetting> MissingProviderSetting(const ConfigValues& values);

} // namespace talvik
