/*
 * Runs TranslateText, the real client, against a local StandInService and checks each kind of
 * answer the service can be told to give. These include per-line translations, fewer or more
 * results, a skipped line, scripted sequences, fixed translations, delays, held requests,
 * non-UTF-8 text and unknown paths. Each test configures the service with SetAnswer, Script or
 * SetTranslations before sending, and reaches it through Access(). Held requests are sent from a
 * second thread while the test thread waits on the service, and destroying the service ends what
 * is still held or delayed.
 */
#include "service/TranslateText.h"
#include "support/NetworkEnvironment.h"
#include "support/StandInService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// The stand-in is what the translation job's tests rely on, so its own promises are tested here,
// through the real client.
namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

struct Outcome {
    bool Ok = false;
    Strings Results;
};

// Bundles TranslateText's success flag with the results it wrote, so a test can compare both by
// value.
Outcome Translate(const ServiceAccess& access, const std::string& text)
{
    Outcome outcome;
    outcome.Ok = TranslateText(access, text, outcome.Results);
    return outcome;
}

// The service's own rule for translating a line, so expected results follow the rule instead of
// repeating its output.
std::string T(const std::string& line)
{
    return StandInService::TranslationOf(line);
}

struct ShapeCase {
    std::string Name;
    StandInAnswer Answer;
    std::string Text;
    Strings Results;
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c)
{
    return out << c.Name;
}

class StandInShapeTest : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(StandInShapeTest, AnswersEveryLineAsTold)
{
    StandInService service;
    service.SetAnswer(GetParam().Answer);

    const Outcome outcome = Translate(service.Access(), GetParam().Text);

    EXPECT_TRUE(outcome.Ok);
    EXPECT_EQ(outcome.Results, GetParam().Results);
}

// SkipLine is the zero-based index of the line left out of the reply: Skipping(1) on a, b, c
// answers T("a") and T("c").
StandInAnswer Skipping(std::size_t line)
{
    StandInAnswer answer = StandInAnswer::Of(StandInKind::SkipLine);
    answer.SkipLine = line;
    return answer;
}

const StandInAnswer Translation = StandInAnswer::Of(StandInKind::Translate);

// Lines may end in CRLF or a bare LF, and the last line may lack an end. An empty line still gets
// T(""), and MoreResults appends T("extra").
INSTANTIATE_TEST_SUITE_P(Shapes, StandInShapeTest,
    ::testing::Values(
        ShapeCase { "EveryLine", Translation, "a\r\nb\r\nc\r\n", { T("a"), T("b"), T("c") } },
        ShapeCase { "LineFeedsOnly", Translation, "a\nb\n", { T("a"), T("b") } },
        ShapeCase { "LastLineWithoutEnd", Translation, "a\r\nb", { T("a"), T("b") } },
        ShapeCase {
            "EmptyLineInBetween", Translation, "a\r\n\r\nc\r\n", { T("a"), T(""), T("c") } },
        ShapeCase { "FewerResults", StandInAnswer::Of(StandInKind::FewerResults), "a\r\nb\r\nc\r\n",
            { T("a"), T("b") } },
        ShapeCase { "MoreResults", StandInAnswer::Of(StandInKind::MoreResults), "a\r\nb\r\n",
            { T("a"), T("b"), T("extra") } },
        ShapeCase { "SkipTheMiddleLine", Skipping(1), "a\r\nb\r\nc\r\n", { T("a"), T("c") } },
        ShapeCase { "SkipTheFirstLine", Skipping(0), "a\r\nb\r\n", { T("b") } }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

TEST(StandInServiceTest, ScriptAnswersTheNextRequestsInTurnThenTheDefault)
{
    StandInService service;
    service.SetAnswer(StandInAnswer::Of(StandInKind::SameLanguage));
    // The three scripted answers serve the next three requests in turn, and the fourth falls back
    // to the SetAnswer default, the same-language refusal. The scripted 54003 reaches the client
    // as its table message.
    service.Script({ Translation, StandInAnswer::Error("54003", true), Translation });
    const ServiceAccess access = service.Access();

    EXPECT_THAT(Translate(access, "a\r\n").Results, ElementsAre(T("a")));
    EXPECT_THAT(Translate(access, "b\r\n").Results, ElementsAre("访问频率受限"));
    EXPECT_THAT(Translate(access, "c\r\n").Results, ElementsAre(T("c")));
    EXPECT_THAT(Translate(access, "d\r\n").Results, ElementsAre("源语言相同"));
    EXPECT_EQ(service.RequestCount(), 4u);
    // Requests are kept in arrival order, and Param gives q decoded, so the second request shows
    // the raw "b\r\n".
    EXPECT_EQ(service.Requests()[1].Param("q"), "b\r\n");
}

TEST(StandInServiceTest, KnownLinesGetTheirTranslationsAndOthersTheRule)
{
    StandInService service;
    // Matching is exact: "beach sunset" differs only in case from a known line and falls back to
    // T.
    service.SetTranslations({ { "Beach Sunset", "海滩日落" }, { "海辺", "海边" } });
    EXPECT_THAT(Translate(service.Access(), "Beach Sunset\r\n海辺\r\nbeach sunset\r\n").Results,
        ElementsAre("海滩日落", "海边", T("beach sunset")));
}

TEST(StandInServiceTest, DelayedAnswerStillComesAndCanOutlastTheClient)
{
    StandInService service;
    StandInAnswer delayed = Translation;
    delayed.Delay = std::chrono::milliseconds(50);
    StandInAnswer tooLate = Translation;
    tooLate.Delay = std::chrono::minutes(5);
    service.Script({ delayed, tooLate });
    ServiceAccess access = service.Access();
    // A 500 ms transfer limit lets the 50 ms answer arrive but gives up on the five-minute one.
    // The client reports that as a network error with status 0.
    access.Limits.TransferTimeoutMs = 500;

    EXPECT_THAT(Translate(access, "a\r\n").Results, ElementsAre(T("a")));
    EXPECT_THAT(Translate(access, "b\r\n").Results, ElementsAre("网络访问错误:0"));
    // The destructor cuts the five-minute delay short; a hang here would fail the test by time-out.
}

TEST(StandInServiceTest, ReleasedRequestIsAnswered)
{
    StandInService service;
    service.SetAnswer(StandInAnswer::Of(StandInKind::Hold));
    Outcome outcome;
    std::thread client([&] { outcome = Translate(service.Access(), "a\r\n"); });

    // Waiting until the request is actually held keeps ReleaseHeld from running before there is
    // anything to release. The 20-second bound stops a broken service from hanging the test.
    ASSERT_TRUE(service.WaitForHeld(1, std::chrono::seconds(20)));
    service.ReleaseHeld();
    client.join();

    EXPECT_THAT(outcome.Results, ElementsAre(T("a")));
    EXPECT_EQ(service.HeldCount(), 0u);
}

TEST(StandInServiceTest, StoppingEndsHeldRequestsPromptly)
{
    auto service = std::make_unique<StandInService>();
    service->SetAnswer(StandInAnswer::Of(StandInKind::Hold));
    // Both the hold limit and the client's transfer limit are five minutes, so within the test's
    // time only destroying the service can end the request.
    service->SetHoldLimit(std::chrono::minutes(5));
    ServiceAccess access = service->Access();
    access.Limits.TransferTimeoutMs = 5 * 60 * 1000;
    Outcome outcome;
    std::thread client([&] { outcome = Translate(access, "a\r\n"); });

    ASSERT_TRUE(service->WaitForHeld(1, std::chrono::seconds(20)));
    // Resetting the pointer destroys the service while the client thread is still waiting on it.
    service.reset();
    client.join();

    // Neither the hold limit nor the client's limit ended it: the stop answered "unavailable".
    EXPECT_THAT(outcome.Results, ElementsAre("网络访问错误:503"));
}

TEST(StandInServiceTest, WaitForRequestsSeesRequestsFromOtherThreads)
{
    StandInService service;
    // With no client yet, the wait gives up after 20 ms and returns false.
    EXPECT_FALSE(service.WaitForRequests(1, std::chrono::milliseconds(20)));

    std::thread client([&] { Translate(service.Access(), "a\r\n"); });
    EXPECT_TRUE(service.WaitForRequests(1, std::chrono::seconds(20)));
    client.join();
    // One Translate call opens exactly one connection.
    EXPECT_EQ(service.ConnectionCount(), 1u);
}

TEST(StandInServiceTest, TextThatIsNotUtf8FailsTheSignatureLikeTheService)
{
    StandInService service;
    const ServiceAccess access = service.Access();

    // Correctly signed over its bytes, but the service only checks signatures of UTF-8 text.
    EXPECT_THAT(Translate(access, "\xC4\xE3\xBA\xC3\r\n").Results, ElementsAre("签名错误"));
    // One invalid byte on a later line is enough to fail the whole request, while valid UTF-8 such
    // as 你好 translates as usual.
    EXPECT_THAT(Translate(access, "a\r\n\xFF\r\n").Results, ElementsAre("签名错误"));
    EXPECT_THAT(Translate(access, "你好\r\n").Results, ElementsAre(T("你好")));
}

TEST(StandInServiceTest, OtherPathsAreNotFound)
{
    StandInService service;
    ServiceAccess access = service.Access();
    // Any path other than the translate endpoint on the same server answers HTTP 404, which the
    // client reports as a network error with that status.
    access.Endpoint = service.BaseUrl() + "/api/trans/other";

    EXPECT_THAT(Translate(access, "a\r\n").Results, ElementsAre("网络访问错误:404"));
}

} // namespace
} // namespace talvik::test
