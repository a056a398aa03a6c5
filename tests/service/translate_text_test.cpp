/*
 * Tests TranslateText and TranslateLines end to end against a local StandInService that records
 * every request it receives. Each test builds a ServiceAccess, either from service.Access() or by
 * hand pointing at a refused port, a name that cannot resolve or a listener whose backlog is full.
 * It then makes a call and checks both the outcome and what the service recorded. The
 * parameterized suites cover reply kinds, names that need percent-encoding, body-size limits and
 * the points at which a cancel can land. Every failure of the transfer itself is expected to come
 * back as Ok false with the single result "网络访问错误:0".
 */
#include "service/TranslateText.h"
#include "support/LocalSockets.h"
#include "support/NetworkEnvironment.h"
#include "support/StandInService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Strings = std::vector<std::string>;

// Used only to size the decompression-bomb case at 64 MiB.
constexpr std::size_t MiB = 1024 * 1024;

// What one TranslateText call returned, together with the vector it filled.
struct Outcome {
    bool Ok = false;
    Strings Results;
};

// Seeds Results with a stale entry, so every equality check on Results also proves that
// TranslateText clears the vector before filling it.
Outcome Translate(const ServiceAccess& access, const std::string& text)
{
    Outcome outcome;
    outcome.Results = { "stale entry the call must remove" };
    outcome.Ok = TranslateText(access, text, outcome.Results);
    return outcome;
}

// Builds the expected results for a block, mapping each line through StandInService::TranslationOf
// and keeping the lines in order.
Strings Translations(const Strings& lines)
{
    Strings translations;
    for (const std::string& line : lines)
        translations.push_back(StandInService::TranslationOf(line));
    return translations;
}

// One reply the stand-in gives to the block "apple\r\nbanana\r\n", and what the call makes of it.
struct ReplyCase {
    std::string Name;
    StandInAnswer Answer;
    bool Ok;
    Strings Results;
};

// Lets gtest print a failing case by its name instead of by its bytes.
std::ostream& operator<<(std::ostream& out, const ReplyCase& c)
{
    return out << c.Name;
}

class ReplyTest : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(ReplyTest, EndsInTheExpectedOutcome)
{
    StandInService service;
    service.SetAnswer(GetParam().Answer);

    const Outcome outcome = Translate(service.Access(), "apple\r\nbanana\r\n");

    EXPECT_EQ(outcome.Ok, GetParam().Ok);
    EXPECT_EQ(outcome.Results, GetParam().Results);
    // The check is at least one rather than exactly one, because a redirected reply reaches the
    // service more than once.
    EXPECT_GE(service.RequestCount(), 1u);
}

// Takes the answer by value and returns the altered copy, so a case can be written inline.
StandInAnswer Gzipped(StandInAnswer answer)
{
    answer.Gzip = true;
    return answer;
}

// Built once and shared by the Translation, GzipTranslation and Redirected cases, which must all
// end in the same two translations.
const Strings Translated = Translations({ "apple", "banana" });

// The reader's cases are tested on their own; these go through the real client and server.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest,
    ::testing::Values(
        ReplyCase { "Translation", StandInAnswer::Of(StandInKind::Translate), true, Translated },
        ReplyCase { "ErrorCodeAsText", StandInAnswer::Error("54001", true), false, { "签名错误" } },
        ReplyCase { "ErrorCodeAsNumber", StandInAnswer::Error("90107", false), false,
            { "认证未通过或未生效" } },
        ReplyCase { "UnknownErrorCode", StandInAnswer::Error("54002", false), false,
            { "错误码:54002 stand-in error" } },
        ReplyCase {
            "SameLanguage", StandInAnswer::Of(StandInKind::SameLanguage), false, { "源语言相同" } },
        ReplyCase { "NoTransResult", StandInAnswer::Of(StandInKind::NoTransResult), true, {} },
        ReplyCase { "NotFound", StandInAnswer::RawReply(404, R"({"from":"en","to":"zh"})"), false,
            { "网络访问错误:404" } },
        ReplyCase { "ServerError", StandInAnswer::RawReply(500, "oops", "text/plain"), false,
            { "网络访问错误:500" } },
        ReplyCase { "HtmlPage",
            StandInAnswer::RawReply(
                200, "<!DOCTYPE html><html><body>维护中</body></html>", "text/html; charset=utf-8"),
            false, { "JSON对象创建失败" } },
        ReplyCase { "GzipTranslation", Gzipped(StandInAnswer::Of(StandInKind::Translate)), true,
            Translated },
        ReplyCase {
            "GzipError", Gzipped(StandInAnswer::Error("52003", true)), false, { "未授权用户" } },
        ReplyCase { "Redirected", StandInAnswer::Of(StandInKind::Redirect), true, Translated }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// Names that need encoding: each must reach the service byte for byte, signed in its plain form.
struct NameCase {
    std::string Name;
    std::string Text;
    // How Text must appear in the raw query. Spaces become %20 rather than +, and unreserved
    // characters pass through unchanged.
    std::string EncodedQ;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.Name;
}

class NameTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(NameTest, ReachesTheServiceIntactAndSigned)
{
    StandInService service;
    // The trailing CRLF is part of q, so the raw query must end the name with %0D%0A.
    const std::string block = GetParam().Text + "\r\n";

    const Outcome outcome = Translate(service.Access(), block);

    // The stand-in translates only what it could verify against its own key.
    EXPECT_TRUE(outcome.Ok);
    EXPECT_THAT(outcome.Results, ElementsAre(StandInService::TranslationOf(GetParam().Text)));
    ASSERT_EQ(service.RequestCount(), 1u);
    const RecordedRequest request = service.Requests().front();
    // Param gives the decoded value, so comparing it with the block shows the bytes arrived
    // unchanged.
    EXPECT_EQ(request.Param("q"), block);
    // The raw form is checked in its position between appid and from. For example, "a/b\c" must
    // appear as "&q=a%2Fb%5Cc%0D%0A&from=".
    EXPECT_THAT(request.RawQuery, HasSubstr("&q=" + GetParam().EncodedQ + "%0D%0A&from="));
}

// Percent, plus, ampersand and equals would otherwise be read as an escape, a space and a
// parameter split. PercentSigns also shows that "%41" is sent as %2541 rather than being decoded.
INSTANTIATE_TEST_SUITE_P(Names, NameTest,
    ::testing::Values(NameCase { "Spaces", "my holiday photo", "my%20holiday%20photo" },
        NameCase { "Slashes", "a/b\\c", "a%2Fb%5Cc" },
        NameCase { "PercentSigns", "100% done %41", "100%25%20done%20%2541" },
        NameCase { "PlusSigns", "C++ notes+1", "C%2B%2B%20notes%2B1" },
        NameCase { "Ampersands", "salt&pepper&sign=x", "salt%26pepper%26sign%3Dx" },
        NameCase { "Cjk", "文件", "%E6%96%87%E4%BB%B6" },
        NameCase { "OutsideTheBasicPlane", "𠀀😀", "%F0%A0%80%80%F0%9F%98%80" },
        NameCase { "QueryCharacters", "a?b#c;d", "a%3Fb%23c%3Bd" },
        NameCase { "Unreserved", "A-z_0.9~", "A-z_0.9~" }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST(TranslateTextTest, TranslatesEveryLineOfABlockInOrder)
{
    StandInService service;
    // Mixes punctuation, CJK, digits and an emoji, so any line that is dropped, reordered or
    // mismatched with another line's translation fails the equality check.
    const Strings lines = { "Quarterly report (final)", "会议纪要 2024-03", "IMG_0042", "😀 emoji" };
    std::string block;
    for (const std::string& line : lines)
        block += line + "\r\n";

    // The two extra arguments set the from and to languages that are sent.
    const Outcome outcome = Translate(service.Access("auto", "zh"), block);

    EXPECT_TRUE(outcome.Ok);
    EXPECT_EQ(outcome.Results, Translations(lines));
}

TEST(TranslateTextTest, SendsOneSignedGetWithTheKeysInOrderAndNeverTheKey)
{
    StandInService service;
    const ServiceAccess access = service.Access("auto", "jp");

    ASSERT_TRUE(Translate(access, "apple\r\n").Ok);

    ASSERT_EQ(service.RequestCount(), 1u);
    const RecordedRequest request = service.Requests().front();
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Path, StandInService::TranslatePath);
    // Params keeps the order of the query, so this list checks the order of the keys as well as
    // which keys are present.
    Strings keys;
    for (const auto& param : request.Params)
        keys.push_back(param.first);
    EXPECT_THAT(keys, ElementsAre("appid", "q", "from", "to", "salt", "sign"));
    EXPECT_EQ(request.Param("appid"), access.AppId);
    EXPECT_EQ(request.Param("from"), "auto");
    EXPECT_EQ(request.Param("to"), "jp");
    // Every call is expected to send this exact fixed salt.
    EXPECT_EQ(request.Param("salt"), "zx815062947");
    EXPECT_THAT(request.Param("sign"), ::testing::MatchesRegex("[0-9a-f]{32}"));
    // Everything covers the whole recorded request. The key may influence only the sign and must
    // never appear itself.
    EXPECT_THAT(request.Everything(), Not(HasSubstr(access.AppKey)));
    // The client must offer both gzip and deflate, and must send no Cookie or Authorization
    // header.
    EXPECT_THAT(request.Header("Accept-Encoding"), HasSubstr("gzip"));
    EXPECT_THAT(request.Header("Accept-Encoding"), HasSubstr("deflate"));
    EXPECT_THAT(request.Header("Cookie"), IsEmpty());
    EXPECT_THAT(request.Header("Authorization"), IsEmpty());
}

TEST(TranslateTextTest, EmptyTextStillSendsARequestWithAnEmptyQ)
{
    StandInService service;

    const Outcome outcome = Translate(service.Access(), "");

    ASSERT_EQ(service.RequestCount(), 1u);
    const RecordedRequest request = service.Requests().front();
    // q is sent empty rather than left out. HasParam tells an empty value apart from a missing
    // one.
    EXPECT_THAT(request.RawQuery, HasSubstr("&q=&from="));
    EXPECT_TRUE(request.HasParam("q"));
    // Like the real service, the stand-in refuses an empty q with its "parameter empty" code.
    EXPECT_FALSE(outcome.Ok);
    EXPECT_THAT(outcome.Results, ElementsAre("必填参数为空"));
}

TEST(TranslateTextTest, WrongKeyOrIdAreRefusedByTheService)
{
    StandInService service;
    ServiceAccess wrongKey = service.Access();
    // Changing the key makes the sign fail the service's check, while an unknown id is refused on
    // its own. The two cases end in different messages.
    wrongKey.AppKey += "x";
    ServiceAccess wrongId = service.Access();
    wrongId.AppId = "20249999999999999";

    EXPECT_THAT(Translate(wrongKey, "apple\r\n").Results, ElementsAre("签名错误"));
    EXPECT_THAT(Translate(wrongId, "apple\r\n").Results, ElementsAre("未授权用户"));
}

TEST(TranslateTextTest, EveryCallOpensItsOwnConnection)
{
    StandInService service;

    EXPECT_TRUE(Translate(service.Access(), "apple\r\n").Ok);
    EXPECT_TRUE(Translate(service.Access(), "banana\r\n").Ok);

    // Two calls and two connections means no connection is reused from one call to the next.
    EXPECT_EQ(service.RequestCount(), 2u);
    EXPECT_EQ(service.ConnectionCount(), 2u);
}

TEST(TranslateTextTest, CallsFromSeveralThreadsShareNothing)
{
    StandInService service;
    const ServiceAccess access = service.Access();
    constexpr std::size_t Threads = 4;
    constexpr int CallsPerThread = 5;
    // Each thread writes only its own slot, so no lock is needed. The failed lines are reported
    // once all threads have joined.
    std::vector<Strings> failures(Threads);

    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            for (int call = 0; call < CallsPerThread; ++call) {
                // Each line is unique per thread and call, so a reply delivered to the wrong
                // thread shows up as a mismatch.
                const std::string line
                    = "thread " + std::to_string(t) + " call " + std::to_string(call);
                const Outcome outcome = Translate(access, line + "\r\n");
                if (!outcome.Ok
                    || outcome.Results != Strings { StandInService::TranslationOf(line) })
                    failures[t].push_back(line);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    for (const Strings& failed : failures)
        EXPECT_THAT(failed, IsEmpty());
    // The count must equal 4 threads × 5 calls = 20 requests, one per call.
    EXPECT_EQ(service.RequestCount(), std::size_t(Threads * CallsPerThread));
}

// Failures of the transfer itself: every one ends with status 0.
TEST(TranslateTextTest, RefusedConnectionIsStatusZero)
{
    ServiceAccess access;
    // Nothing accepts on the port from RefusedLocalPort, so the connect attempt fails at once.
    access.Endpoint
        = "http://127.0.0.1:" + std::to_string(RefusedLocalPort()) + StandInService::TranslatePath;

    const Outcome outcome = Translate(access, "apple\r\n");

    EXPECT_FALSE(outcome.Ok);
    EXPECT_THAT(outcome.Results, ElementsAre("网络访问错误:0"));
}

TEST(TranslateTextTest, UnknownHostIsStatusZero)
{
    ServiceAccess access;
    // The .invalid top-level name is reserved and never resolves. The connect limit below bounds
    // how long the attempt can take.
    access.Endpoint = "http://talvik-stand-in.invalid/api/trans/vip/translate";
    access.Limits.ConnectTimeoutMs = 5000;

    const Outcome outcome = Translate(access, "apple\r\n");

    EXPECT_FALSE(outcome.Ok);
    EXPECT_THAT(outcome.Results, ElementsAre("网络访问错误:0"));
}

TEST(TranslateTextTest, HttpsServerWithAnUntrustedCertificateIsStatusZero)
{
    // With a zero request count, the failure must come from the TLS handshake, before any request
    // was delivered.
    StandInService service(StandInTransport::SelfSignedHttps);

    const Outcome outcome = Translate(service.Access(), "apple\r\n");

    // Had the peer not been verified, the stand-in would have translated the request.
    EXPECT_FALSE(outcome.Ok);
    EXPECT_THAT(outcome.Results, ElementsAre("网络访问错误:0"));
    EXPECT_EQ(service.RequestCount(), 0u);
}

TEST(TranslateTextTest, ConnectLimitEndsAConnectionThatNeverCompletes)
{
    // The listener's full backlog leaves a connect attempt pending without completing it.
    FullBacklogListener listener;
    ASSERT_TRUE(listener.Ready());
    ServiceAccess access;
    access.Endpoint
        = "http://127.0.0.1:" + std::to_string(listener.Port()) + StandInService::TranslatePath;
    // The 200 ms connect limit is far below the 120 s transfer limit, so the time taken shows
    // which limit ended the call.
    access.Limits.ConnectTimeoutMs = 200;
    access.Limits.TransferTimeoutMs = 120000;

    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = Translate(access, "apple\r\n");
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_THAT(outcome.Results, ElementsAre("网络访问错误:0"));
    // Not a speed check: only the connect limit, not the two-minute transfer limit, may end it.
    EXPECT_LT(took, std::chrono::seconds(60));
}

TEST(TranslateTextTest, TransferLimitEndsAReplyThatNeverComes)
{
    StandInService service;
    // Hold makes the service take the request and then not answer it.
    service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));
    ServiceAccess access = service.Access();
    access.Limits.TransferTimeoutMs = 300;

    const Outcome outcome = Translate(access, "apple\r\n");

    // Had the limit not worked, the held request would have been answered with a translation.
    EXPECT_FALSE(outcome.Ok);
    EXPECT_THAT(outcome.Results, ElementsAre("网络访问错误:0"));
    // Confirms the request did reach the service and was being held. The failure therefore came
    // from the 300 ms limit, not from the connection.
    EXPECT_TRUE(service.WaitForHeld(1, std::chrono::seconds(10)));
}

TEST(TranslateTextTest, BodyCutOffAfterStatus200IsStatusZero)
{
    StandInService service;
    // StallBody sends status 200 and then stops partway through the body, so the transfer limit
    // has to end a reply that has already begun.
    service.SetAnswer(StandInAnswer::Of(StandInKind::StallBody));
    ServiceAccess access = service.Access();
    access.Limits.TransferTimeoutMs = 300;

    EXPECT_THAT(Translate(access, "apple\r\n").Results, ElementsAre("网络访问错误:0"));

    // The same with the connection dropped half-way instead of held.
    service.SetHoldLimit(std::chrono::milliseconds(0));
    access.Limits.TransferTimeoutMs = 30000;
    EXPECT_THAT(Translate(access, "apple\r\n").Results, ElementsAre("网络访问错误:0"));
}

TEST(TranslateTextTest, RedirectChainBeyondTheBoundIsStatusZero)
{
    StandInService service;
    service.SetAnswer(StandInAnswer::Of(StandInKind::RedirectLoop));
    ServiceAccess access = service.Access();
    // With a bound of 3, the client makes the first request plus three followed redirects, which
    // gives 4 requests. It then gives up on the fourth redirect.
    access.Limits.MaxRedirects = 3;

    EXPECT_THAT(Translate(access, "apple\r\n").Results, ElementsAre("网络访问错误:0"));
    EXPECT_EQ(service.RequestCount(), 4u);
}

TEST(TranslateTextTest, RedirectIsFollowedOnlyToHttpAndHttps)
{
    StandInService service;
    StandInAnswer toFtp = StandInAnswer::RawReply(302, "");
    // The Location points at the service's own port with an ftp scheme. A zero request count is
    // not required, so the check is on the result alone.
    toFtp.Headers = { { "Location", "ftp://127.0.0.1:" + std::to_string(service.Port()) + "/x" } };
    service.SetAnswer(toFtp);

    EXPECT_THAT(Translate(service.Access(), "apple\r\n").Results, ElementsAre("网络访问错误:0"));
}

// A reply body may have up to Limits.MaxBodyBytes bytes after decoding; one byte more ends the
// transfer.
struct SizeCase {
    std::string Name;
    std::size_t Limit;
    std::size_t BodyBytes;
    bool Gzip;
    bool Ok;
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c)
{
    return out << c.Name;
}

class ReplySizeTest : public ::testing::TestWithParam<SizeCase> { };

TEST_P(ReplySizeTest, LargerThanTheLimitIsStatusZero)
{
    StandInService service;
    StandInAnswer answer = StandInAnswer::Of(StandInKind::Translate);
    // PadTo grows the reply body to exactly BodyBytes, so the case lands on the limit or one byte
    // past it.
    answer.PadTo = GetParam().BodyBytes;
    answer.Gzip = GetParam().Gzip;
    service.SetAnswer(answer);
    ServiceAccess access = service.Access();
    // The limit applies to the body after decoding, so the gzip cases must behave exactly like the
    // plain ones.
    access.Limits.MaxBodyBytes = GetParam().Limit;

    const Outcome outcome = Translate(access, "apple\r\n");

    EXPECT_EQ(outcome.Ok, GetParam().Ok);
    EXPECT_EQ(
        outcome.Results, GetParam().Ok ? Translations({ "apple" }) : Strings { "网络访问错误:0" });
}

// The bomb case compresses 64 MiB into a small transfer. It must still fail, because the default
// limit counts the decoded bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, ReplySizeTest,
    ::testing::Values(SizeCase { "AtTheLimit", 4096, 4096, false, true },
        SizeCase { "OneByteOver", 4096, 4097, false, false },
        SizeCase { "CompressedAtTheLimit", 4096, 4096, true, true },
        SizeCase { "CompressedOneByteOver", 4096, 4097, true, false },
        SizeCase { "OverTheDefault", ServiceAccess().Limits.MaxBodyBytes,
            ServiceAccess().Limits.MaxBodyBytes + 1, false, false },
        SizeCase { "CompressedBombOverTheDefault", ServiceAccess().Limits.MaxBodyBytes, 64 * MiB,
            true, false }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// Where a request can be when it is given up: waiting for a connection that is never accepted,
// waiting for a reply the service holds, and reading a body that stops half-way.
enum class CancelPoint { Connecting, HeldRequest, StalledBody };

struct CancelCase {
    std::string Name;
    CancelPoint Point;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c)
{
    return out << c.Name;
}

class CancelTest : public ::testing::TestWithParam<CancelCase> { };

TEST_P(CancelTest, SettingTheEventGivesTheRequestUpAtOnce)
{
    StandInService service;
    // The service keeps holding for five minutes, far longer than the test, so the request can
    // only be ended by the client.
    service.SetHoldLimit(std::chrono::minutes(5));
    FullBacklogListener listener;
    ServiceAccess access = service.Access();
    // No limit of the client's own may end the request in this test.
    access.Limits.ConnectTimeoutMs = 5 * 60 * 1000;
    access.Limits.TransferTimeoutMs = 5 * 60 * 1000;
    switch (GetParam().Point) {
    case CancelPoint::Connecting:
        ASSERT_TRUE(listener.Ready());
        // Nothing reaches the service in this case, so the waits and hold counts below are skipped
        // for it.
        access.Endpoint
            = "http://127.0.0.1:" + std::to_string(listener.Port()) + StandInService::TranslatePath;
        break;
    case CancelPoint::HeldRequest:
        service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));
        break;
    case CancelPoint::StalledBody:
        service.SetAnswer(StandInAnswer::Of(StandInKind::StallBody));
        break;
    }

    ManualResetEvent cancel;
    TranslationReply reply;
    // TranslateLines runs on its own thread so that the main thread can set the event. The reply
    // is read only after join.
    std::thread client([&] { reply = TranslateLines(access, "apple\r\n", &cancel); });
    if (GetParam().Point != CancelPoint::Connecting) {
        // The client thread must be joined whatever happens, so no ASSERT here.
        EXPECT_TRUE(service.WaitForHeld(1, std::chrono::seconds(60)));
    }
    cancel.Set();
    // join returns only once TranslateLines has returned, so a cancel that was ignored would hang
    // here until one of the five-minute limits ran out.
    client.join();

    EXPECT_TRUE(reply.IsCancelled());
    EXPECT_TRUE(reply.Lines.empty());
    // The service still holds the request: only the cancel can have ended it.
    if (GetParam().Point != CancelPoint::Connecting) {
        // One request still held shows the service never answered, so the cancelled result came
        // from the event.
        EXPECT_EQ(service.HeldCount(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, CancelTest,
    ::testing::Values(CancelCase { "Connecting", CancelPoint::Connecting },
        CancelCase { "HeldRequest", CancelPoint::HeldRequest },
        CancelCase { "StalledBody", CancelPoint::StalledBody }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST(TranslateLinesTest, CancelSetBeforehandSendsNothing)
{
    StandInService service;
    // The true argument creates the event already set.
    ManualResetEvent cancel(true);

    EXPECT_TRUE(TranslateLines(service.Access(), "apple\r\n", &cancel).IsCancelled());
    // A zero request count shows the event is checked before any connection is made.
    EXPECT_EQ(service.RequestCount(), 0u);
}

TEST(TranslateLinesTest, CancelEventThatStaysClearChangesNothing)
{
    StandInService service;
    ManualResetEvent cancel;

    const TranslationReply reply
        = TranslateLines(service.Access("auto", "zh"), "a\r\nb\r\n", &cancel);

    ASSERT_TRUE(reply.IsTranslated());
    ASSERT_EQ(reply.Lines.size(), 2u);
    EXPECT_EQ(reply.Lines[1].Source, "b");
    EXPECT_EQ(reply.Lines[1].Translation, StandInService::TranslationOf("b"));
}

} // namespace
} // namespace talvik::test
