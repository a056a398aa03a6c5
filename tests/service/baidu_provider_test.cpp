#include "service/TranslateText.h"
#include "service/baidu/BaiduProvider.h"
#include "support/NetworkEnvironment.h"
#include "support/ProviderNames.h"
#include "support/StandInService.h"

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

// The automatic source with a Chinese target, shared by every test here.
const LanguagePair AutoToChinese { "auto", "zh" };

// The header lines the client sent: the server adds the client's port, which differs.
std::vector<std::string> SentHeaders(const RecordedRequest& request)
{
    std::vector<std::string> lines;
    for (const std::string& line : request.HeaderLines) {
        if (!line.starts_with("REMOTE_PORT:"))
            lines.push_back(line);
    }
    return lines;
}

TEST(BaiduProviderTest, SendsByteForByteWhatTranslateLinesSends)
{
    StandInService service;
    const BaiduProvider provider(service.Access());
    const std::vector<std::string> texts = { "apple", "会议纪要 2024-03", "salt&pepper=1%" };

    ASSERT_FALSE(provider.Translate(NamesOf(texts), AutoToChinese).Failed());
    // The same three texts as one string, each ended by CR LF: this is the body the provider must
    // build from the separate names.
    const TranslationReply direct = TranslateLines(
        service.Access("auto", "zh"), "apple\r\n会议纪要 2024-03\r\nsalt&pepper=1%\r\n");
    ASSERT_TRUE(direct.IsTranslated());

    // Request 0 came from the provider and request 1 from TranslateLines, in the order they were
    // sent.
    ASSERT_EQ(service.RequestCount(), 2u);
    const RecordedRequest throughProvider = service.Requests()[0];
    const RecordedRequest throughLines = service.Requests()[1];
    EXPECT_EQ(throughProvider.Method, throughLines.Method);
    EXPECT_EQ(throughProvider.Path, throughLines.Path);
    // RawQuery is compared as sent, so the escaping of '&', '=' and '%' in the third text must
    // match too.
    EXPECT_EQ(throughProvider.RawQuery, throughLines.RawQuery);
    EXPECT_EQ(SentHeaders(throughProvider), SentHeaders(throughLines));
}

TEST(BaiduProviderTest, GivesEveryNameItsOwnTranslation)
{
    StandInService service;
    const BaiduProvider provider(service.Access());
    // IMG_0042 appears twice, so a repeated name must still get its own result in its own place,
    // four results for four names.
    const std::vector<std::string> texts = { "IMG_0042", "report (final)", "😀 emoji", "IMG_0042" };
    const std::vector<ProviderName> names = NamesOf(texts);

    const ProviderReply reply = provider.Translate(names, AutoToChinese);

    ASSERT_FALSE(reply.Failed()) << reply.Error->Text;
    EXPECT_EQ(TextsOf(reply, names), StandInTranslations(texts));
}

TEST(BaiduProviderTest, ALineBreakInsideANameKeepsItOneLine)
{
    StandInService service;
    const BaiduProvider provider(service.Access());
    const std::vector<ProviderName> names = NamesOf({ "first\r\nsecond", "third" });

    const ProviderReply reply = provider.Translate(names, AutoToChinese);

    ASSERT_FALSE(reply.Failed());
    // A CR LF inside a name is sent as two spaces, so the query keeps one line per name and
    // "third" still gets its own result.
    EXPECT_THAT(TextsOf(reply, names), ElementsAre("译:first  second", "译:third"));
    EXPECT_EQ(service.Requests().front().Param("q"), "first  second\r\nthird\r\n");
}

TEST(BaiduProviderTest, ALineTheReplySkipsLeavesOnlyThatNameWithoutATranslation)
{
    StandInService service;
    StandInAnswer skip = StandInAnswer::Of(StandInKind::SkipLine);
    // SkipLine counts from zero here: 1 drops the reply's line for "b", the second name, while its
    // neighbours keep theirs.
    skip.SkipLine = 1;
    service.SetAnswer(skip);
    const BaiduProvider provider(service.Access());
    const std::vector<ProviderName> names = NamesOf({ "a", "b", "c" });

    const ProviderReply reply = provider.Translate(names, AutoToChinese);

    ASSERT_FALSE(reply.Failed());
    EXPECT_THAT(TextsOf(reply, names), ElementsAre("译:a", std::nullopt, "译:c"));
}

TEST(BaiduProviderTest, LimitsAreThoseOfThePlan)
{
    ServiceAccess access;
    access.RequestsPerSecond = 10;
    access.CharactersPerRequest = 6000;
    // Requests per second and characters per request come back as set in ServiceAccess; the
    // names-per-request and per-name values are not taken from the fields set here.
    const ProviderLimits limits = BaiduProvider(access).Limits();

    EXPECT_EQ(limits.NamesPerRequest, 100u);
    EXPECT_EQ(limits.CharactersPerRequest, 6000u);
    EXPECT_EQ(limits.CharactersPerName, 2u);
    EXPECT_EQ(limits.RequestsPerSecond, 10);
}

// A refusal of the service and the error the provider makes of it. Passing is what the run
// has always retried.
struct ErrorCase {
    std::string Name;
    StandInAnswer Answer;
    // Kind is the category a caller acts on; Text is the service's message, or the provider's own
    // text where the reply has none.
    ProviderFailure Kind;
    std::string Text;
    bool Passing;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c)
{
    return out << c.Name;
}

class BaiduErrorTest : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(BaiduErrorTest, IsOfItsKindWithTheServicesText)
{
    StandInService service;
    service.SetAnswer(GetParam().Answer);
    const BaiduProvider provider(service.Access());

    const ProviderReply reply = provider.Translate(NamesOf({ "apple" }), AutoToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, GetParam().Kind);
    EXPECT_EQ(reply.Error->Text, GetParam().Text);
    EXPECT_EQ(reply.Error->Passing, GetParam().Passing);
    EXPECT_THAT(reply.Error->Text, Not(HasSubstr(service.AppKey())));
}

using enum ProviderFailure;

// Codes map many-to-one onto kinds, and only Frequency, Timeout and SystemError are Passing, so
// 54005 is a rate limit that is not retried. A code with no entry becomes Refused, with the code
// and the service's message in its text. An HTTP 500 becomes Network, and a body that is not JSON
// becomes UnreadableReply.
INSTANTIATE_TEST_SUITE_P(Replies, BaiduErrorTest,
    ::testing::Values(ErrorCase { "Signature", StandInAnswer::Error("54001", true), Credentials,
                          "签名错误", false },
        ErrorCase { "Unauthorised", StandInAnswer::Error("52003", false), Credentials, "未授权用户",
            false },
        ErrorCase { "Balance", StandInAnswer::Error("54004", true), Quota, "账户余额不足", false },
        ErrorCase {
            "Frequency", StandInAnswer::Error("54003", true), RateLimit, "访问频率受限", true },
        ErrorCase { "LongQueries", StandInAnswer::Error("54005", true), RateLimit,
            "长query请求频繁", false },
        ErrorCase { "Timeout", StandInAnswer::Error("52001", true), Busy, "请求超时", true },
        ErrorCase { "SystemError", StandInAnswer::Error("52002", true), Busy, "系统错误", true },
        ErrorCase { "Direction", StandInAnswer::Error("58001", true), Language,
            "译文语言方向不支持", false },
        ErrorCase { "UnknownCode", StandInAnswer::Error("54002", true), Refused,
            "错误码:54002 stand-in error", false },
        ErrorCase { "SameLanguage", StandInAnswer::Of(StandInKind::SameLanguage), Language,
            "源语言相同", false },
        ErrorCase { "ServerError", StandInAnswer::RawReply(500, "oops", "text/plain"), Network,
            "网络访问错误:500", false },
        ErrorCase { "NotJson", StandInAnswer::RawReply(200, "<html></html>", "text/html"),
            UnreadableReply, "JSON对象创建失败", false }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST(BaiduProviderTest, AWrongKeyIsRefusedAndNeverShown)
{
    StandInService service;
    ServiceAccess access = service.Access();
    access.AppKey = "my-wrong-but-secret-key";

    const ProviderReply reply = BaiduProvider(access).Translate(NamesOf({ "a" }), AutoToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, Credentials);
    EXPECT_THAT(reply.Error->Text, Not(HasSubstr(access.AppKey)));
    // Everything() is the whole recorded request, so the key must be absent from all of it, not
    // only from the error text.
    EXPECT_THAT(service.Requests().front().Everything(), Not(HasSubstr(access.AppKey)));
}

TEST(BaiduProviderTest, ACancelEndsARequestTheServiceHolds)
{
    StandInService service;
    // The hold limit and the five-minute transfer timeout both far exceed what a prompt cancel may
    // take, so only the cancel can end the request in time.
    service.SetHoldLimit(std::chrono::seconds(60));
    service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));
    ServiceAccess access = service.Access();
    access.Limits.TransferTimeoutMs = 5 * 60 * 1000;
    const BaiduProvider provider(access);

    ExpectCancelledPromptly(CancelWhileHeld(
        provider, NamesOf({ "a", "b" }), AutoToChinese,
        [&](std::chrono::milliseconds limit) { return service.WaitForHeld(1, limit); },
        [&] { return service.HeldCount(); }));
}

} // namespace
} // namespace talvik::test
