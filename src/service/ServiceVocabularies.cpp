/*
 * Holds the service's language lists and error table as constant arrays and answers lookups on
 * them. List positions become request codes, with out-of-range positions clamped. Codes become
 * captions. Error codes become a message and a failure kind through one linear search shared by
 * both lookups.
 */
#include "service/ServiceVocabularies.h"

namespace talvik {

constexpr std::array<LanguageEntry, 29> SourceLanguages { {
    { "自动检测", "auto" },
    { "中文", "zh" },
    { "英语", "en" },
    { "粤语", "yue" },
    { "文言文", "wyw" },
    { "日语", "jp" },
    { "韩语", "kor" },
    { "法语", "fra" },
    { "西班牙语", "spa" },
    { "泰语", "th" },
    { "阿拉伯语", "ara" },
    { "俄语", "ru" },
    { "葡萄牙语", "pt" },
    { "德语", "de" },
    { "意大利语", "it" },
    { "希腊语", "el" },
    { "荷兰语", "nl" },
    { "波兰语", "pl" },
    { "保加利亚语", "bul" },
    { "爱沙尼亚语", "est" },
    { "丹麦语", "dan" },
    { "芬兰语", "fin" },
    { "捷克语", "cs" },
    { "罗马尼亚语", "rom" },
    { "斯洛文尼亚语", "slo" },
    { "瑞典语", "swe" },
    { "匈牙利语", "hu" },
    { "繁体中文", "cht" },
    { "越南语", "vie" },
} };

// A view into SourceLanguages starting past its first entry, so both lists share the same entries:
// 29 less the one for automatic detection leaves 28.
constexpr std::span<const LanguageEntry, 28> TargetLanguages { SourceLanguages.data() + 1, 28 };

namespace {

struct ErrorEntry {
    std::int32_t Code;
    const char* Message;
    ProviderFailure Kind;
};

using enum ProviderFailure;

// FindError scans these in order; a code appears once, so the order only affects search time.
constexpr std::array<ErrorEntry, 13> ServiceErrors { {
    { 52001, "请求超时", Busy },
    { 52002, "系统错误", Busy },
    { 52003, "未授权用户", Credentials },
    { 54000, "必填参数为空", Refused },
    { 54001, "签名错误", Credentials },
    { 54003, "访问频率受限", RateLimit },
    { 54004, "账户余额不足", Quota },
    { 54005, "长query请求频繁", RateLimit },
    { 58000, "客户端IP非法", Credentials },
    { 58001, "译文语言方向不支持", Language },
    { 58002, "服务当前已关闭", Refused },
    { 58003, "IP封禁24小时", Refused },
    { 90107, "认证未通过或未生效", Credentials },
} };

std::string CodeAt(std::span<const LanguageEntry> languages, int index)
{
    const int last = static_cast<int>(languages.size()) - 1;
    // Clamps the position: -1 gives 0, and 40 on the target list (last index 27) gives 27.
    const int bounded = index < 0 ? 0 : (index > last ? last : index);
    return languages[static_cast<std::size_t>(bounded)].Code;
}

const ErrorEntry* FindError(std::int32_t code)
{
    for (const ErrorEntry& error : ServiceErrors) {
        if (error.Code == code)
            return &error;
    }
    return nullptr;
}

} // namespace

std::string SourceLanguageCode(int index)
{
    return CodeAt(SourceLanguages, index);
}

std::string TargetLanguageCode(int index)
{
    return CodeAt(TargetLanguages, index);
}

std::string LanguageCaption(const std::string& code)
{
    // Searching the source list covers every target code too, plus "auto".
    for (const LanguageEntry& language : SourceLanguages) {
        if (code == language.Code)
            return language.Caption;
    }
    return {};
}

std::string ServiceErrorMessage(std::int32_t code)
{
    const ErrorEntry* error = FindError(code);
    return error != nullptr ? error->Message : std::string();
}

ProviderFailure ServiceErrorKind(std::int32_t code)
{
    const ErrorEntry* error = FindError(code);
    // A code missing from the table counts as Refused, not as any passing kind.
    return error != nullptr ? error->Kind : Refused;
}

} // namespace talvik
