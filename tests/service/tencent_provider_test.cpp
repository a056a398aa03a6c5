/*
 * Tests TencentProvider end to end against a local StandInTencent server. Each test builds
 * settings with SettingsFor and translates a list of ProviderName values. It then inspects the
 * ProviderReply and the request the server recorded. The checks cover the signed
 * TextTranslateBatch request with its headers and JSON body, and the mapping of language codes.
 * They also cover refusals for credentials and clock, every entry of TencentErrors, fallback by
 * code family, unreadable and non-200 replies, the per-request character limit and cancelling a
 * held request. Several tests confirm the secret key is absent from the sent request.
 */
#include "service/JsonText.h"
#include "service/tencent/TencentErrors.h"
#include "service/tencent/TencentProvider.h"
#include "support/NetworkEnvironment.h"
#include "support/ProviderNames.h"
#include "support/StandInTencent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const LanguagePair EnglishToChinese { "en", "zh" };

// Uses StandInTencent's own SecretId and SecretKey so its signatures verify, and points Url at the
// local server. Explicit 5 s connect and 30 s transfer limits keep a stuck request from hanging a
// test.
TencentSettings SettingsFor(const StandInTencent& service)
{
    TencentSettings settings;
    settings.SecretId = StandInTencent::SecretId;
    settings.SecretKey = StandInTencent::SecretKey;
    settings.Url = service.Url();
    settings.Limits.ConnectTimeoutMs = 5000;
    settings.Limits.TransferTimeoutMs = 30000;
    return settings;
}

TEST(TencentProviderTest, ASignedBatchIsTranslatedInOrder)
{
    StandInTencent service;
    const TencentProvider provider(SettingsFor(service));
    const std::vector<std::string> texts = { "hello", "会议纪要 2024", "😀 emoji" };
    const std::vector<ProviderName> names = NamesOf(texts);

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed()) << reply.Error->Text;
    // A matching list shows the results came back in the order of names, including a text with an
    // emoji outside the basic plane.
    EXPECT_EQ(TextsOf(reply, names), StandInTranslations(texts));
    ASSERT_EQ(service.Server().RequestCount(), 1u);
    const PostedRequest request = service.Server().Requests().front();
    EXPECT_EQ(request.Header("X-TC-Action"), "TextTranslateBatch");
    EXPECT_EQ(request.Header("X-TC-Version"), "2018-03-21");
    EXPECT_EQ(request.Header("X-TC-Region"), "ap-beijing");
    // The Host header carries the port of the local server, which comes from the Url set in
    // SettingsFor.
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(service.Server().Port()));
    // A body that does not parse becomes an empty Json::Value, so the field checks below fail
    // instead of crashing.
    const Json::Value body = ParseJson(request.Body).value_or(Json::Value());
    EXPECT_EQ(body["Source"].asString(), "en");
    EXPECT_EQ(body["Target"].asString(), "zh");
    EXPECT_EQ(body["ProjectId"].asInt(), 0);
    EXPECT_EQ(body["SourceTextList"].size(), 3u);
    // The secret key may not appear in any part of the recorded request that Everything() returns,
    // not just in the Authorization header.
    EXPECT_THAT(request.Everything(), Not(HasSubstr(StandInTencent::SecretKey)));
}

TEST(TencentProviderTest, TheRegionAndTheLanguageCodesAreTheServices)
{
    StandInTencent service;
    TencentSettings settings = SettingsFor(service);
    settings.Region = "ap-shanghai";

    // The program's codes jp and cht are sent as ja and zh-TW, and Region goes into the
    // X-TC-Region header.
    ASSERT_FALSE(TencentProvider(settings).Translate(NamesOf({ "a" }), { "jp", "cht" }).Failed());

    const PostedRequest request = service.Server().Requests().front();
    EXPECT_EQ(request.Header("X-TC-Region"), "ap-shanghai");
    const Json::Value body = ParseJson(request.Body).value_or(Json::Value());
    EXPECT_EQ(body["Source"].asString(), "ja");
    EXPECT_EQ(body["Target"].asString(), "zh-TW");
}

TEST(TencentProviderTest, AWrongKeyFailsTheSignatureAndIsNeverShown)
{
    StandInTencent service;
    TencentSettings settings = SettingsFor(service);
    settings.SecretKey = "a-wrong-but-secret-key";

    const ProviderReply reply
        = TencentProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    // A wrong key still yields a well-formed signature. The server rejects it, and the provider
    // reports Credentials with a text pointing at SecretKey, without echoing the key.
    EXPECT_EQ(reply.Error->Kind, ProviderFailure::Credentials);
    EXPECT_EQ(reply.Error->Text, "签名错误,请检查 SecretKey");
    EXPECT_THAT(
        service.Server().Requests().front().Everything(), Not(HasSubstr(settings.SecretKey)));
}

TEST(TencentProviderTest, AnUnknownSecretIdIsRefused)
{
    StandInTencent service;
    TencentSettings settings = SettingsFor(service);
    settings.SecretId = "AKIDsomebodyElse";

    const ProviderReply reply
        = TencentProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Text, "SecretId 不存在或已停用");
}

TEST(TencentProviderTest, AClockFarOffIsRefusedAsExpired)
{
    StandInTencent service;
    TencentSettings settings = SettingsFor(service);
    // Clock replaces the time used for signing. An hour behind the real time makes the server
    // refuse the signature as expired.
    settings.Clock = [] { return static_cast<std::int64_t>(std::time(nullptr)) - 3600; };

    const ProviderReply reply
        = TencentProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Text, "签名过期,请检查本机时间");
}

TEST(TencentProviderTest, TheStandInsOwnSignatureAgreesWithTheProgramsOne)
{
    StandInTencent service;
    ASSERT_FALSE(TencentProvider(SettingsFor(service))
                     .Translate(NamesOf({ "a" }), EnglishToChinese)
                     .Failed());
    const PostedRequest request = service.Server().Requests().front();
    // Signature recomputes the value from the recorded request alone, so agreement shows both
    // sides build the same canonical request. A different key must give a different value, so the
    // check cannot pass by accident.
    const std::string signature = StandInTencent::Signature(request, StandInTencent::SecretKey);
    EXPECT_THAT(request.Header("Authorization"), HasSubstr("Signature=" + signature));
    EXPECT_NE(StandInTencent::Signature(request, "another key"), signature);
}

TEST(TencentProviderTest, FewerTextsThanNamesGiveNoNameATranslation)
{
    StandInTencent service;
    service.Answers().Set(TencentAnswer::Of(TencentAnswerKind::FewerTexts));
    const std::vector<ProviderName> names = NamesOf({ "a", "b", "c" });

    const ProviderReply reply
        = TencentProvider(SettingsFor(service)).Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed());
    // With fewer results than names, no name gets a translation, rather than results being paired
    // with the wrong names by position.
    EXPECT_THAT(TextsOf(reply, names), ElementsAre(std::nullopt, std::nullopt, std::nullopt));
}

// Every code of the table, answered by the stand-in: the provider gives the entry's text and kind.
class TencentErrorTest : public ::testing::TestWithParam<TencentErrorEntry> { };

TEST_P(TencentErrorTest, IsOfItsKindWithItsText)
{
    StandInTencent service;
    // Error makes the server answer with that code, so every row of TencentErrors goes through a
    // real request and reply.
    service.Answers().Set(TencentAnswer::Error(GetParam().Code));

    const ProviderReply reply
        = TencentProvider(SettingsFor(service)).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, GetParam().Kind);
    EXPECT_EQ(reply.Error->Text, GetParam().Text);
    EXPECT_EQ(reply.Error->Passing, GetParam().Passing);
}

INSTANTIATE_TEST_SUITE_P(Codes, TencentErrorTest,
    ::testing::ValuesIn(TencentErrors().begin(), TencentErrors().end()), [](const auto& paramInfo) {
        // Codes contain '.', which gtest does not allow in test names, so each dot becomes '_'.
        std::string name = paramInfo.param.Code;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

struct CodeCase {
    std::string Code;
    ProviderFailure Kind;
    std::string Text;
    bool Passing;
};

std::ostream& operator<<(std::ostream& out, const CodeCase& c)
{
    return out << c.Code;
}

class TencentCodeTest : public ::testing::TestWithParam<CodeCase> { };

TEST_P(TencentCodeTest, ACodeOutsideTheTableFallsToItsFamily)
{
    // The message contains the secret, which the fallback text must mask as ***. A code missing
    // from the table but with a known family prefix, such as AuthFailure or InternalError, takes
    // that family's kind, text and Passing flag.
    const ProviderError error
        = TencentErrorOf(GetParam().Code, "消息 with secret-key", "secret-key");
    EXPECT_EQ(error.Kind, GetParam().Kind);
    EXPECT_EQ(error.Text, GetParam().Text);
    EXPECT_EQ(error.Passing, GetParam().Passing);
}

using enum ProviderFailure;

// ResourceUnavailable.InArrears has no family rule in these cases, so it gets the generic text
// with the code and the masked message. An empty code leaves only the space before the message.
INSTANTIATE_TEST_SUITE_P(Codes, TencentCodeTest,
    ::testing::Values(
        CodeCase { "AuthFailure.MFAFailure", Credentials, "腾讯云密钥认证失败", false },
        CodeCase { "InternalError.ErrorUnknown", Busy, "腾讯翻译内部错误", true },
        CodeCase { "RequestLimitExceeded.UinLimitExceeded", RateLimit, "请求过于频繁", true },
        CodeCase { "InvalidParameter.DuplicatedSessionIdAndSeq", Refused, "参数错误", false },
        CodeCase { "ResourceUnavailable.InArrears", Refused,
            "腾讯翻译错误:ResourceUnavailable.InArrears 消息 with ***", false },
        CodeCase { "", Refused, "腾讯翻译错误: 消息 with ***", false }));

TEST(TencentProviderTest, AReplyOfAnotherFormIsUnreadable)
{
    StandInTencent service;
    // An HTML page, a Response object with no result and a body without Response all come with
    // status 200, yet each gives UnreadableReply.
    for (const std::string& body : { std::string("<html></html>"),
             std::string(R"({"Response":{}})"), std::string(R"({"Other":1})") }) {
        TencentAnswer answer;
        answer.Kind = TencentAnswerKind::Raw;
        answer.Reply = StandInReply::Json(200, body);
        service.Answers().Set(answer);
        const ProviderReply reply
            = TencentProvider(SettingsFor(service)).Translate(NamesOf({ "a" }), EnglishToChinese);
        ASSERT_TRUE(reply.Failed()) << body;
        EXPECT_EQ(reply.Error->Kind, UnreadableReply) << body;
    }
}

TEST(TencentProviderTest, AnAddressWithoutAHostIsRefusedBeforeSending)
{
    TencentSettings settings;
    settings.SecretId = "AKIDexample";
    settings.SecretKey = "secret";
    settings.Url = "tmt.tencentcloudapi.com";

    const ProviderReply reply
        = TencentProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, Refused);
    EXPECT_EQ(reply.Error->Text, "服务地址无效:需以 http:// 或 https:// 开头");
}

TEST(TencentProviderTest, AnotherStatusIsANetworkError)
{
    StandInTencent service;
    TencentAnswer answer;
    answer.Kind = TencentAnswerKind::Raw;
    answer.Reply = StandInReply::Json(502, "bad gateway");
    service.Answers().Set(answer);

    const ProviderReply reply
        = TencentProvider(SettingsFor(service)).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    // A status other than 200 is reported as a network error carrying that status, even when a
    // body is present.
    EXPECT_EQ(reply.Error->Text, "网络访问错误:502");
}

TEST(TencentProviderTest, ABlockAtTheLimitIsTakenByTheService)
{
    StandInTencent service;
    const TencentProvider provider(SettingsFor(service));
    // Names of 18 characters: as many as the provider's limit allows.
    const std::string name = "名称名称名称名称名称名称名称名称名称";
    // The character limit divided by 18 gives the most names that still fit, checked against the
    // names-per-request limit too. Since the block is accepted, the limit counts characters, not
    // the 54 UTF-8 bytes of each name.
    const std::size_t count = provider.Limits().CharactersPerRequest / 18;
    ASSERT_LE(count, provider.Limits().NamesPerRequest);
    std::vector<ProviderName> names = NamesOf(std::vector<std::string>(count, name));

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed()) << reply.Error->Text;
    EXPECT_EQ(provider.Limits().RequestsPerSecond, 5);
    // One character more is refused before it is sent.
    names.back().Text += "名";
    // The longer block is refused locally; the request count staying at one shows it never reached
    // the server.
    EXPECT_EQ(provider.Translate(names, EnglishToChinese).Error->Kind, ProviderFailure::Refused);
    EXPECT_EQ(service.Server().RequestCount(), 1u);
}

TEST(TencentProviderTest, ACancelEndsARequestTheServiceHolds)
{
    StandInTencent service;
    service.Answers().Set(TencentAnswer::Of(TencentAnswerKind::Hold));
    TencentSettings settings = SettingsFor(service);
    // A five-minute transfer limit rules out a time-out ending the request, so a prompt end can
    // only come from the cancel.
    settings.Limits.TransferTimeoutMs = 5 * 60 * 1000;
    const TencentProvider provider(settings);

    ExpectCancelledPromptly(
        CancelWhileHeld(provider, NamesOf({ "a", "b" }), EnglishToChinese, service.Server()));
}

} // namespace
} // namespace talvik::test
