#include "service/JsonText.h"
#include "service/deepl/DeepLProvider.h"
#include "support/NetworkEnvironment.h"
#include "support/ProviderNames.h"
#include "support/StandInDeepL.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const LanguagePair EnglishToChinese { "en", "zh" };

DeepLSettings SettingsFor(const StandInDeepL& service, const char* key = StandInDeepL::FreeKey)
{
    DeepLSettings settings;
    settings.Key = key;
    settings.Url = service.BaseUrl();
    settings.Limits.ConnectTimeoutMs = 5000;
    settings.Limits.TransferTimeoutMs = 30000;
    return settings;
}

Json::Value BodyOf(const PostedRequest& request)
{
    // A body that fails to parse becomes a null value, so the field checks below fail instead of
    // crashing.
    return ParseJson(request.Body).value_or(Json::Value());
}

TEST(DeepLProviderTest, TranslatesTheTextsInOrderWithTheKeyInTheHeader)
{
    StandInDeepL service;
    const std::vector<std::string> texts = { "The.Office.S01E01", "会议纪要", "😀" };
    const std::vector<ProviderName> names = NamesOf(texts);

    for (const char* key : { StandInDeepL::FreeKey, StandInDeepL::ProKey }) {
        const ProviderReply reply
            = DeepLProvider(SettingsFor(service, key)).Translate(names, EnglishToChinese);
        ASSERT_FALSE(reply.Failed()) << reply.Error->Text;
        EXPECT_EQ(TextsOf(reply, names), StandInTranslations(texts));
        const PostedRequest request = service.Server().Requests().back();
        EXPECT_EQ(request.Header("Authorization"), std::string("DeepL-Auth-Key ") + key);
        const Json::Value body = BodyOf(request);
        // Language codes are sent in upper case.
        EXPECT_EQ(body["source_lang"].asString(), "EN");
        EXPECT_EQ(body["target_lang"].asString(), "ZH");
        EXPECT_EQ(body["text"].size(), 3u);
    }
}

TEST(DeepLProviderTest, AnAutomaticSourceSendsNoSourceLanguage)
{
    StandInDeepL service;
    ASSERT_FALSE(
        DeepLProvider(SettingsFor(service)).Translate(NamesOf({ "a" }), { "auto", "en" }).Failed());
    const Json::Value body = BodyOf(service.Server().Requests().front());
    EXPECT_FALSE(body.isMember("source_lang"));
    // The bare "en" target is sent as the regional EN-US.
    EXPECT_EQ(body["target_lang"].asString(), "EN-US");
}

TEST(DeepLProviderTest, TheHostIsTheKeysPlansUnlessAnAddressIsGiven)
{
    // A key ending in ":fx" picks the free host; with a trailing blank it does not, so the suffix
    // must end the key exactly.
    EXPECT_EQ(DeepLProvider::EndpointFor("abc:fx", ""), "https://api-free.deepl.com/v2/translate");
    EXPECT_EQ(DeepLProvider::EndpointFor("abc", ""), "https://api.deepl.com/v2/translate");
    EXPECT_EQ(DeepLProvider::EndpointFor("abc:fx ", ""), "https://api.deepl.com/v2/translate");
    // A given address gets the translate path appended, its trailing slash not doubled; one that
    // already ends in that path is used as it is.
    EXPECT_EQ(DeepLProvider::EndpointFor("abc:fx", "http://127.0.0.1:9/"),
        "http://127.0.0.1:9/v2/translate");
    EXPECT_EQ(DeepLProvider::EndpointFor("abc", "http://relay/deepl/v2/translate"),
        "http://relay/deepl/v2/translate");
}

TEST(DeepLProviderTest, AWrongKeyIsRefusedAndNeverShownThoughTheServiceQuotesIt)
{
    StandInDeepL service;
    const std::string key = "0000-a-wrong-but-secret-key:fx";

    const ProviderReply reply = DeepLProvider(SettingsFor(service, key.c_str()))
                                    .Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, ProviderFailure::Credentials);
    EXPECT_THAT(reply.Error->Text, Not(HasSubstr(key)));
}

TEST(DeepLProviderTest, AMessageTheProgramShowsHasTheKeyTakenOut)
{
    StandInDeepL service;
    service.Answers().Set(DeepLAnswer::RawReply(
        400, std::string(R"({"message":"bad request from )") + StandInDeepL::FreeKey + R"("})"));

    const ProviderReply reply
        = DeepLProvider(SettingsFor(service)).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    // The key inside the service's message is replaced by three asterisks, and the message follows
    // the provider's text after a colon.
    EXPECT_EQ(reply.Error->Text, "请求参数错误:bad request from ***");
}

TEST(DeepLProviderTest, FewerTranslationsThanTextsGiveNoNameATranslation)
{
    StandInDeepL service;
    service.Answers().Set(DeepLAnswer::Of(DeepLAnswerKind::FewerTexts));
    const std::vector<ProviderName> names = NamesOf({ "a", "b" });

    const ProviderReply reply
        = DeepLProvider(SettingsFor(service)).Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed());
    // With fewer translations than texts, none is assigned by position, so both names go without.
    EXPECT_THAT(TextsOf(reply, names), ElementsAre(std::nullopt, std::nullopt));
}

// Every status of the table, with a Retry-After.
class DeepLErrorTest : public ::testing::TestWithParam<StatusError> { };

TEST_P(DeepLErrorTest, IsOfItsKindWithItsText)
{
    const StatusError& entry = GetParam();
    StandInDeepL service;
    DeepLAnswer answer
        = DeepLAnswer::RawReply(static_cast<int>(entry.Status), R"({"message":"no"})");
    // Every status gets a Retry-After of three seconds; only Passing errors keep it, as 3000 ms.
    answer.Reply.Headers = { { "Retry-After", "3" } };
    service.Answers().Set(answer);

    const ProviderReply reply
        = DeepLProvider(SettingsFor(service)).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, entry.Kind);
    // WithMessage says whether the service's message is appended after a colon.
    EXPECT_EQ(reply.Error->Text, std::string(entry.Text) + (entry.WithMessage ? ":no" : ""));
    EXPECT_EQ(reply.Error->Passing, entry.Passing);
    EXPECT_EQ(reply.Error->RetryAfter,
        entry.Passing ? std::optional(std::chrono::milliseconds(3000)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Statuses, DeepLErrorTest,
    ::testing::ValuesIn(DeepLProvider::ErrorTable().begin(), DeepLProvider::ErrorTable().end()),
    [](const auto& paramInfo) { return "Status" + std::to_string(paramInfo.param.Status); });

TEST(DeepLProviderTest, TooManyAndQuotaAreTheirKinds)
{
    StandInDeepL service;
    // Script answers the two requests in order: 429, then 456.
    service.Answers().Script(
        { DeepLAnswer::RawReply(429, "{}"), DeepLAnswer::RawReply(456, "{}") });
    const DeepLProvider provider(SettingsFor(service));

    const ProviderReply slowDown = provider.Translate(NamesOf({ "a" }), EnglishToChinese);
    const ProviderReply usedUp = provider.Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(slowDown.Failed());
    EXPECT_EQ(slowDown.Error->Kind, ProviderFailure::RateLimit);
    EXPECT_TRUE(slowDown.Error->Passing);
    ASSERT_TRUE(usedUp.Failed());
    EXPECT_EQ(usedUp.Error->Kind, ProviderFailure::Quota);
    EXPECT_FALSE(usedUp.Error->Passing);
}

TEST(DeepLProviderTest, FiftyTextsGoInOneRequest)
{
    StandInDeepL service;
    const DeepLProvider provider(SettingsFor(service));
    ASSERT_EQ(provider.Limits().NamesPerRequest, 50u);
    const std::vector<ProviderName> names = NamesOf(std::vector<std::string>(50, "name"));

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed()) << reply.Error->Text;
    EXPECT_EQ(service.Server().RequestCount(), 1u);
    const std::vector<ProviderName> more = NamesOf(std::vector<std::string>(51, "name"));
    // The 51-name call is refused before anything is sent, so the request count stays at one.
    EXPECT_EQ(provider.Translate(more, EnglishToChinese).Error->Kind, ProviderFailure::Refused);
    EXPECT_EQ(service.Server().RequestCount(), 1u);
}

TEST(DeepLProviderTest, ACancelEndsARequestTheServiceHolds)
{
    StandInDeepL service;
    service.Answers().Set(DeepLAnswer::Of(DeepLAnswerKind::Hold));
    DeepLSettings settings = SettingsFor(service);
    settings.Limits.TransferTimeoutMs = 5 * 60 * 1000;
    const DeepLProvider provider(settings);

    ExpectCancelledPromptly(
        CancelWhileHeld(provider, NamesOf({ "a", "b" }), EnglishToChinese, service.Server()));
}

} // namespace
} // namespace talvik::test
