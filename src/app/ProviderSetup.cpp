#include "app/ProviderSetup.h"

#include <strings.h>

#include <array>
#include <string_view>

namespace talvik {

namespace {

struct ProviderName {
    ProviderChoice Provider;
    const char* Keyword;
};

// Lookups take the first match in this order; the front entry, Baidu, is also the fallback
// keyword.
constexpr std::array<ProviderName, 4> Providers { {
    { ProviderChoice::Baidu, "baidu" },
    { ProviderChoice::OpenAi, "openai" },
    { ProviderChoice::Tencent, "tencent" },
    { ProviderChoice::DeepL, "deepl" },
} };

// One setting of a provider: the field, whether it must be given, whether it is an address.
struct RequiredSetting {
    // A pointer to a ConfigValues member, read as values.*Member, so one loop can check any
    // provider's fields.
    std::string ConfigValues::*Member;
    MissingSetting Where;
    bool Required;
    bool Address;
};

constexpr RequiredSetting BaiduSettings[] = {
    { &ConfigValues::AppId, { "API", "ID", "APP ID" }, true, false },
    { &ConfigValues::AppKey, { "API", "KEY", "密钥" }, true, false },
};
constexpr RequiredSetting OpenAiSettings[] = {
    { &ConfigValues::OpenAiUrl, { "OPENAI", "URL", "服务地址" }, true, true },
    { &ConfigValues::OpenAiModel, { "OPENAI", "MODEL", "模型" }, true, false },
};
// The address is optional here: checked as an address only when it is not blank.
constexpr RequiredSetting TencentSettings[] = {
    { &ConfigValues::TencentUrl, { "TENCENT", "URL", "服务地址" }, false, true },
    { &ConfigValues::TencentId, { "TENCENT", "ID", "SecretId" }, true, false },
    { &ConfigValues::TencentKey, { "TENCENT", "KEY", "SecretKey" }, true, false },
};
constexpr RequiredSetting DeepLSettings[] = {
    { &ConfigValues::DeepLUrl, { "DEEPL", "URL", "服务地址" }, false, true },
    { &ConfigValues::DeepLKey, { "DEEPL", "KEY", "密钥" }, true, false },
};

bool IsBlank(std::string_view text)
{
    // Empty text, or text of only spaces, tabs, CR and LF, counts as not given.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// http:// or https:// in any letter case, and a host after it.
bool IsWebAddress(const std::string& text)
{
    for (const std::string_view scheme :
        { std::string_view("http://"), std::string_view("https://") }) {
        if (text.size() > scheme.size()
            && strncasecmp(text.c_str(), scheme.data(), scheme.size()) == 0
            && text[scheme.size()] != '/')
            return true;
    }
    return false;
}

template <std::size_t Count>
std::optional<MissingSetting> FirstMissing(
    const RequiredSetting (&settings)[Count], const ConfigValues& values)
{
    for (const RequiredSetting& setting : settings) {
        const std::string& value = values.*setting.Member;
        // A blank optional setting is skipped and never checked as an address.
        if (IsBlank(value)) {
            if (setting.Required)
                return setting.Where;
            continue;
        }
        if (setting.Address && !IsWebAddress(value))
            return setting.Where;
    }
    return std::nullopt;
}

} // namespace

ProviderChoice ChosenProvider(const std::string& keyword)
{
    for (const ProviderName& name : Providers) {
        if (strcasecmp(keyword.c_str(), name.Keyword) == 0)
            return name.Provider;
    }
    return ProviderChoice::Baidu;
}

const char* ProviderKeyword(ProviderChoice provider)
{
    for (const ProviderName& name : Providers) {
        if (name.Provider == provider)
            return name.Keyword;
    }
    return Providers.front().Keyword;
}

std::optional<MissingSetting> MissingProviderSetting(const ConfigValues& values)
{
    // Baidu breaks out to the shared return, so it and any value outside the listed cases are
    // checked against Baidu's table.
    switch (ChosenProvider(values.Provider)) {
    case ProviderChoice::OpenAi:
        return FirstMissing(OpenAiSettings, values);
    case ProviderChoice::Tencent:
        return FirstMissing(TencentSettings, values);
    case ProviderChoice::DeepL:
        return FirstMissing(DeepLSettings, values);
    case ProviderChoice::Baidu:
        break;
    }
    return FirstMissing(BaiduSettings, values);
}

} // namespace talvik
