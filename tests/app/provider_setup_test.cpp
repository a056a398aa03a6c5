/*
 * Tests how the chosen translation provider is read from its keyword and which setting it still
 * lacks before a start. Keyword cases check case-insensitive whole-word matching with a default of
 * Baidu, and every ProviderKeyword reads back as its own provider. Readiness cases fill a
 * ConfigValues through a small function, then compare the first missing section and key that
 * MissingProviderSetting reports against what each case expects.
 */
#include "app/ProviderSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace talvik {
namespace {

struct ChoiceCase {
    std::string Keyword;
    ProviderChoice Provider;
};

// Prints the keyword in quotes so that the empty-keyword case shows up in failure output.
std::ostream& operator<<(std::ostream& out, const ChoiceCase& c)
{
    return out << '"' << c.Keyword << '"';
}

class ChosenProviderTest : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(ChosenProviderTest, ReadsTheKeywordAndFallsBackToTheDefault)
{
    // Matching ignores case but needs the whole word: "openai2" and "open" fall back to Baidu, as
    // do "" and unknown names.
    EXPECT_EQ(ChosenProvider(GetParam().Keyword), GetParam().Provider);
}

INSTANTIATE_TEST_SUITE_P(Keywords, ChosenProviderTest,
    ::testing::Values(ChoiceCase { "baidu", ProviderChoice::Baidu },
        ChoiceCase { "openai", ProviderChoice::OpenAi },
        ChoiceCase { "tencent", ProviderChoice::Tencent },
        ChoiceCase { "deepl", ProviderChoice::DeepL },
        ChoiceCase { "DeepL", ProviderChoice::DeepL },
        ChoiceCase { "OPENAI", ProviderChoice::OpenAi }, ChoiceCase { "", ProviderChoice::Baidu },
        ChoiceCase { "google", ProviderChoice::Baidu },
        ChoiceCase { "openai2", ProviderChoice::Baidu },
        ChoiceCase { "open", ProviderChoice::Baidu }));

// Round-trips every provider, so a keyword that ChosenProvider does not accept would fall back to
// Baidu and fail.
TEST(ProviderKeywordTest, EveryProviderReadsBackAsItself)
{
    for (const ProviderChoice provider : { ProviderChoice::Baidu, ProviderChoice::OpenAi,
             ProviderChoice::Tencent, ProviderChoice::DeepL })
        EXPECT_EQ(ChosenProvider(ProviderKeyword(provider)), provider);
}

// Settings of one provider and the setting the start would ask for, if any.
struct ReadinessCase {
    std::string Name;
    // Fill starts from a default-constructed ConfigValues, so every case builds only on what it
    // sets itself.
    std::function<void(ConfigValues&)> Fill;
    std::string MissingSection; // empty: ready
    std::string MissingKey;
};

std::ostream& operator<<(std::ostream& out, const ReadinessCase& c)
{
    return out << c.Name;
}

class MissingSettingTest : public ::testing::TestWithParam<ReadinessCase> { };

TEST_P(MissingSettingTest, NamesTheFirstSettingTheChosenProviderLacks)
{
    ConfigValues values;
    GetParam().Fill(values);
    // Settings are checked only for the provider chosen in values.Provider, and only the first gap
    // is named.
    const std::optional<MissingSetting> missing = MissingProviderSetting(values);
    if (GetParam().MissingSection.empty()) {
        // googletest streams this message only when the check fails, and only then is `missing`
        // engaged, so the dereference cannot reach an empty optional.
        EXPECT_FALSE(missing) << missing->Section << " " << missing->Key;
        return;
    }
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->Section, GetParam().MissingSection);
    EXPECT_EQ(missing->Key, GetParam().MissingKey);
    // Every reported gap must carry a non-empty caption to show to the user.
    EXPECT_NE(std::string(missing->Caption), "");
}

// Leaves Provider empty, which selects Baidu, as in the empty-keyword choice case.
void Baidu(ConfigValues& values)
{
    values.AppId = "20240101000000001";
    values.AppKey = "key";
}

void OpenAi(ConfigValues& values)
{
    values.Provider = "openai";
    values.OpenAiUrl = "http://127.0.0.1:8080/v1";
    values.OpenAiModel = "local-model";
}

void Tencent(ConfigValues& values)
{
    values.Provider = "tencent";
    values.TencentId = "AKIDexample";
    values.TencentKey = "secret";
}

void DeepL(ConfigValues& values)
{
    values.Provider = "deepl";
    values.DeepLKey = "key:fx";
}

// A URL counts as missing when it is blank or lacks an http or https scheme, and the scheme is
// matched in any case. The OpenAI cases need no key, and the Tencent and DeepL URLs are optional,
// but a Tencent URL that is set must still have a scheme. An unknown provider falls back to Baidu,
// so "other" with only OpenAI settings lacks API ID.
INSTANTIATE_TEST_SUITE_P(Providers, MissingSettingTest,
    ::testing::Values(ReadinessCase { "BaiduComplete", Baidu, "", "" },
        ReadinessCase { "NothingSet", [](ConfigValues&) {}, "API", "ID" },
        ReadinessCase { "BaiduWithoutKey",
            [](ConfigValues& v) {
                Baidu(v);
                v.AppKey.clear();
            },
            "API", "KEY" },
        ReadinessCase { "UnknownProviderIsBaidu",
            [](ConfigValues& v) {
                OpenAi(v);
                v.Provider = "other";
            },
            "API", "ID" },
        ReadinessCase { "OpenAiCompleteWithoutKey", OpenAi, "", "" },
        ReadinessCase { "OpenAiWithoutUrl",
            [](ConfigValues& v) {
                OpenAi(v);
                v.OpenAiUrl = "  ";
            },
            "OPENAI", "URL" },
        ReadinessCase { "OpenAiUrlWithoutScheme",
            [](ConfigValues& v) {
                OpenAi(v);
                v.OpenAiUrl = "127.0.0.1:8080/v1";
            },
            "OPENAI", "URL" },
        ReadinessCase { "OpenAiUrlOfAnotherScheme",
            [](ConfigValues& v) {
                OpenAi(v);
                v.OpenAiUrl = "ftp://127.0.0.1/v1";
            },
            "OPENAI", "URL" },
        ReadinessCase { "OpenAiHttpsInCapitals",
            [](ConfigValues& v) {
                OpenAi(v);
                v.OpenAiUrl = "HTTPS://api.example.com/v1";
            },
            "", "" },
        ReadinessCase { "OpenAiWithoutModel",
            [](ConfigValues& v) {
                OpenAi(v);
                v.OpenAiModel.clear();
            },
            "OPENAI", "MODEL" },
        ReadinessCase { "OpenAiNeedsNothingOfBaidu",
            [](ConfigValues& v) {
                OpenAi(v);
                v.AppId.clear();
            },
            "", "" },
        ReadinessCase { "TencentComplete", Tencent, "", "" },
        ReadinessCase { "TencentWithoutId",
            [](ConfigValues& v) {
                Tencent(v);
                v.TencentId.clear();
            },
            "TENCENT", "ID" },
        ReadinessCase { "TencentWithoutKey",
            [](ConfigValues& v) {
                Tencent(v);
                v.TencentKey.clear();
            },
            "TENCENT", "KEY" },
        ReadinessCase { "TencentWithABadUrl",
            [](ConfigValues& v) {
                Tencent(v);
                v.TencentUrl = "tmt.tencentcloudapi.com";
            },
            "TENCENT", "URL" },
        ReadinessCase { "DeepLComplete", DeepL, "", "" },
        ReadinessCase { "DeepLWithUrl",
            [](ConfigValues& v) {
                DeepL(v);
                v.DeepLUrl = "http://127.0.0.1:9000";
            },
            "", "" },
        ReadinessCase { "DeepLWithoutKey",
            [](ConfigValues& v) {
                DeepL(v);
                v.DeepLKey.clear();
            },
            "DEEPL", "KEY" }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

} // namespace
} // namespace talvik
