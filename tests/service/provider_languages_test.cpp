/*
 * Checks how each provider turns the program's language pair into its own codes, or which refusal
 * text it gives instead. Make builds each provider from default settings, and the mapping needs no
 * server. The parameterised cases pin specific pairs. The last test walks every entry of
 * TargetLanguages for all four providers, with "auto" as the source.
 */
#include "service/ServiceVocabularies.h"
#include "service/baidu/BaiduProvider.h"
#include "service/deepl/DeepLProvider.h"
#include "service/openai/OpenAiProvider.h"
#include "service/tencent/TencentProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace talvik {
namespace {

// Any keyword other than the three named ones gives a BaiduProvider.
std::unique_ptr<TranslationProvider> Make(const std::string& keyword)
{
    if (keyword == "openai")
        return std::make_unique<OpenAiProvider>(OpenAiSettings());
    if (keyword == "tencent")
        return std::make_unique<TencentProvider>(TencentSettings());
    if (keyword == "deepl")
        return std::make_unique<DeepLProvider>(DeepLSettings());
    return std::make_unique<BaiduProvider>(ServiceAccess());
}

// A pair of the program's codes, and the provider's codes for it or the text of its refusal.
struct PairCase {
    std::string Provider;
    std::string From;
    std::string To;
    std::string Result; // "from|to", or the refusal
};

std::ostream& operator<<(std::ostream& out, const PairCase& c)
{
    return out << c.Provider << " " << c.From << "→" << c.To;
}

class ProviderLanguagesTest : public ::testing::TestWithParam<PairCase> { };

TEST_P(ProviderLanguagesTest, MapsOrRefusesWithAClearText)
{
    const Result<ProviderLanguages> codes
        = Make(GetParam().Provider)->MapLanguages({ GetParam().From, GetParam().To });
    // Success is joined as "from|to" and failure gives the error text, so one string compares
    // against either kind of expected result.
    const std::string result = codes ? codes.Value().From + "|" + codes.Value().To : codes.Error();
    EXPECT_EQ(result, GetParam().Result);
}

// DeepL turns an "auto" source into an empty From and the target "en" into "EN-US". OpenAI uses
// English language names, with an empty From for "auto". Baidu keeps the program's own codes.
INSTANTIATE_TEST_SUITE_P(Pairs, ProviderLanguagesTest,
    ::testing::Values(PairCase { "baidu", "auto", "zh", "auto|zh" },
        PairCase { "baidu", "wyw", "cht", "wyw|cht" }, PairCase { "baidu", "jp", "kor", "jp|kor" },
        PairCase { "tencent", "auto", "zh", "auto|zh" },
        PairCase { "tencent", "jp", "cht", "ja|zh-TW" },
        PairCase { "tencent", "vie", "kor", "vi|ko" },
        PairCase { "tencent", "en", "el", "腾讯翻译不支持翻译成希腊语" },
        PairCase { "tencent", "yue", "zh", "腾讯翻译不支持从粤语翻译" },
        PairCase { "deepl", "auto", "en", "|EN-US" }, PairCase { "deepl", "cht", "zh", "ZH|ZH" },
        PairCase { "deepl", "zh", "cht", "ZH|ZH-HANT" },
        PairCase { "deepl", "bul", "pt", "BG|PT-PT" },
        PairCase { "deepl", "en", "wyw", "DeepL不支持翻译成文言文" },
        PairCase { "deepl", "th", "zh", "DeepL不支持从泰语翻译" },
        PairCase { "deepl", "en", "vie", "DeepL不支持翻译成越南语" },
        PairCase { "openai", "auto", "jp", "|Japanese" },
        PairCase { "openai", "wyw", "yue", "Classical Chinese|Cantonese" },
        PairCase { "openai", "en", "cht", "English|Traditional Chinese" },
        PairCase { "openai", "en", "auto", "未知的语言:auto" },
        PairCase { "deepl", "xx", "zh", "未知的语言:xx" }),
    [](const auto& paramInfo) {
        return paramInfo.param.Provider + "_" + paramInfo.param.From + "_" + paramInfo.param.To;
    });

// Every provider has an answer for every language of the program's lists: a code, or a refusal
// that names the provider and the language.
TEST(ProviderLanguagesTest, EveryListLanguageIsMappedOrRefusedByName)
{
    // Every mapping that succeeds must give a non-empty target code. Every failure must be exactly
    // the provider's Caption, the fixed phrase and the language's Caption.
    for (const char* keyword : { "baidu", "openai", "tencent", "deepl" }) {
        const std::unique_ptr<TranslationProvider> provider = Make(keyword);
        for (const LanguageEntry& target : TargetLanguages) {
            const Result<ProviderLanguages> codes = provider->MapLanguages({ "auto", target.Code });
            if (codes) {
                EXPECT_FALSE(codes.Value().To.empty()) << keyword << " " << target.Code;
                continue;
            }
            EXPECT_EQ(
                codes.Error(), std::string(provider->Caption()) + "不支持翻译成" + target.Caption);
        }
    }
}

} // namespace
} // namespace talvik
