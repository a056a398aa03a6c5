/*
 * Runs OpenAiProvider against a StandInOpenAi server on the local machine. Each test points the
 * settings at that server and calls Translate, then checks the reply and the requests the server
 * recorded. The tests cover what the request body carries and how answers are matched back to
 * names by id. They also cover the resend without response_format once a server refuses it, the
 * mapping of HTTP statuses to failure kinds and texts, masking of the key in error texts, timeouts
 * and cancelling. Two parameterised suites drive the answer shapes and every entry of
 * OpenAiProvider::ErrorTable.
 */
#include "service/JsonText.h"
#include "service/openai/ChatRequest.h"
#include "service/openai/OpenAiProvider.h"
#include "support/NetworkEnvironment.h"
#include "support/ProviderNames.h"
#include "support/StandInOpenAi.h"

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
using ::testing::IsEmpty;
using ::testing::Not;
using Texts = std::vector<std::optional<std::string>>;

const LanguagePair EnglishToChinese { "en", "zh" };
// The texts hold dots, a version number and a character outside the Basic Multilingual Plane, so
// the user message must carry each of them unchanged.
const std::vector<std::string> ThreeTexts = { "The.Office.S01E01.1080p", "report v2.1", "😀" };

// The connect and transfer timeouts are shorter than the 120000 ms default checked further down,
// so a request that goes wrong ends the test within seconds.
OpenAiSettings SettingsFor(StandInOpenAi& server)
{
    OpenAiSettings settings;
    settings.Url = server.BaseUrl();
    settings.Model = StandInOpenAi::Model;
    settings.Key = server.Key();
    settings.Limits.ConnectTimeoutMs = 5000;
    settings.Limits.TransferTimeoutMs = 30000;
    return settings;
}

// A body that does not parse yields a null Json::Value, so the field lookups on it give empty
// values and the expectations fail instead of crashing.
Json::Value BodyOf(const PostedRequest& request)
{
    return ParseJson(request.Body).value_or(Json::Value());
}

TEST(OpenAiProviderTest, SendsTheNamesWithIdsAndAsksForTheSchema)
{
    StandInOpenAi server;
    const OpenAiProvider provider(SettingsFor(server));
    const std::vector<ProviderName> names = NamesOf(ThreeTexts);

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    // gtest evaluates the streamed text only when the assertion fails, which is the only case
    // where Error is read here.
    ASSERT_FALSE(reply.Failed()) << reply.Error->Text;
    EXPECT_EQ(TextsOf(reply, names), StandInTranslations(ThreeTexts));
    // A single recorded request shows that all three names went out in one batch.
    ASSERT_EQ(server.Server().RequestCount(), 1u);
    const PostedRequest request = server.Server().Requests().front();
    EXPECT_EQ(request.Path, "/v1/chat/completions");
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + server.Key());
    const Json::Value body = BodyOf(request);
    EXPECT_EQ(body["model"].asString(), StandInOpenAi::Model);
    EXPECT_EQ(body["temperature"].asDouble(), 0.0);
    // The first message is the system prompt and the second is the user message, which holds the
    // language phrase and the id and text array.
    EXPECT_EQ(body["messages"][0]["content"].asString(), ChatSystemPrompt);
    const std::string user = body["messages"][1]["content"].asString();
    EXPECT_THAT(user, HasSubstr("from English into Simplified Chinese"));
    EXPECT_THAT(user,
        HasSubstr(R"([{"id":1,"text":"The.Office.S01E01.1080p"},{"id":2,"text":"report v2.1"},)"
                  R"({"id":3,"text":"😀"}])"));
    // The provider asks for a strict json_schema response format by default.
    EXPECT_EQ(body["response_format"]["type"].asString(), "json_schema");
    EXPECT_TRUE(body["response_format"]["json_schema"]["strict"].asBool());
}

TEST(OpenAiProviderTest, TheSystemPromptSaysWhatToKeep)
{
    // Each word must appear somewhere in the prompt, in the same case.
    for (const char* kept : { "file", "folder", "S01E01", "1080p", "version", "brand", "JSON" })
        EXPECT_THAT(ChatSystemPrompt, HasSubstr(kept));
}

// With "auto" as the source the user message names no source language, and "jp" is written as
// Japanese.
TEST(OpenAiProviderTest, AnAutomaticSourceLeavesTheLanguageToTheModel)
{
    StandInOpenAi server;
    ASSERT_FALSE(
        OpenAiProvider(SettingsFor(server)).Translate(NamesOf({ "a" }), { "auto", "jp" }).Failed());
    const std::string user
        = BodyOf(server.Server().Requests().front())["messages"][1]["content"].asString();
    EXPECT_THAT(user, HasSubstr("from the language it is written in into Japanese"));
}

// What the server answers, and what each of the three names gets.
struct AnswerCase {
    std::string Name;
    // The answer the server is set to give for this case.
    OpenAiAnswer Answer;
    // The expected text for a, b and c in order, where nullopt means that name got no text.
    Texts Results;
};

// Printing only the Name keeps gtest's failure messages short and names the case.
std::ostream& operator<<(std::ostream& out, const AnswerCase& c)
{
    return out << c.Name;
}

class OpenAiAnswerTest : public ::testing::TestWithParam<AnswerCase> { };

// Whatever the answer's shape, the reply does not fail and takes exactly one request. Only the
// texts each name receives differ between cases.
TEST_P(OpenAiAnswerTest, GivesEachNameOnlyTheAnswerCarryingItsId)
{
    StandInOpenAi server;
    server.Answers().Set(GetParam().Answer);
    const OpenAiProvider provider(SettingsFor(server));
    const std::vector<ProviderName> names = NamesOf({ "a", "b", "c" });

    const ProviderReply reply = provider.Translate(names, EnglishToChinese);

    ASSERT_FALSE(reply.Failed()) << reply.Error->Text;
    EXPECT_EQ(TextsOf(reply, names), GetParam().Results);
    EXPECT_EQ(server.Server().RequestCount(), 1u);
}

// The server's translation is its prefix followed by the name.
const Texts AllTranslated = { "译:a", "译:b", "译:c" };
const Texts NoneTranslated = { std::nullopt, std::nullopt, std::nullopt };

// MissingId with 2 leaves b out. DoubledId with 1 sends id 1 twice, so a gets no text at all
// rather than either copy. An unknown extra id is ignored, and prose around the JSON is still
// read. TwoObjects and NotJson leave every name without text yet are not a failure. Each case's
// Name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Answers, OpenAiAnswerTest,
    ::testing::Values(
        AnswerCase { "InOrder", OpenAiAnswer::Of(OpenAiAnswerKind::Translate), AllTranslated },
        AnswerCase { "OutOfOrder", OpenAiAnswer::Of(OpenAiAnswerKind::OutOfOrder), AllTranslated },
        AnswerCase { "MissingId", OpenAiAnswer::Of(OpenAiAnswerKind::MissingId, 2),
            { "译:a", std::nullopt, "译:c" } },
        AnswerCase { "DoubledId", OpenAiAnswer::Of(OpenAiAnswerKind::DoubledId, 1),
            { std::nullopt, "译:b", "译:c" } },
        AnswerCase { "UnknownId", OpenAiAnswer::Of(OpenAiAnswerKind::UnknownId), AllTranslated },
        AnswerCase {
            "ProseAround", OpenAiAnswer::Of(OpenAiAnswerKind::ProseAround), AllTranslated },
        AnswerCase { "TwoObjects", OpenAiAnswer::Of(OpenAiAnswerKind::TwoObjects), NoneTranslated },
        AnswerCase { "NotJson", OpenAiAnswer::Of(OpenAiAnswerKind::NotJson), NoneTranslated },
        AnswerCase { "Reasoning", OpenAiAnswer::Of(OpenAiAnswerKind::Reasoning), AllTranslated }),
    [](const auto& paramInfo) { return paramInfo.param.Name; });

// True when the request asked for the schema.
bool HasFormat(const PostedRequest& request)
{
    return BodyOf(request).isMember("response_format");
}

// On the first Translate the server rejects the schema, and the provider resends without it inside
// the same call, which makes two requests. SchemaRefused remembers this on the provider, so the
// second Translate sends one request without the format, giving three requests in all.
TEST(OpenAiProviderTest, AServerThatRefusesTheSchemaIsAskedAgainWithoutIt)
{
    StandInOpenAi server;
    server.Answers().Set(OpenAiAnswer::Of(OpenAiAnswerKind::RefuseResponseFormat));
    const OpenAiProvider provider(SettingsFor(server));
    const std::vector<ProviderName> names = NamesOf({ "a", "b" });

    const ProviderReply first = provider.Translate(names, EnglishToChinese);
    ASSERT_FALSE(first.Failed()) << first.Error->Text;
    EXPECT_THAT(TextsOf(first, names), ElementsAre("译:a", "译:b"));
    EXPECT_TRUE(provider.SchemaRefused());

    // Once known, the schema is left out from the start.
    const ProviderReply second = provider.Translate(names, EnglishToChinese);
    ASSERT_FALSE(second.Failed());

    const std::vector<PostedRequest> requests = server.Server().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(HasFormat(requests[0]));
    EXPECT_FALSE(HasFormat(requests[1]));
    EXPECT_FALSE(HasFormat(requests[2]));
}

// The provider retries once without the format, which gives two requests. The server still answers
// 400, so the failure is Refused with the server's message after the fixed prefix. SchemaRefused
// stays false, so later calls keep asking for the schema.
TEST(OpenAiProviderTest, ARefusalTheSecondAskDoesNotMendIsShownAndForgotten)
{
    StandInOpenAi server;
    server.Answers().Set(
        OpenAiAnswer::RawReply(400, R"({"error":{"message":"context too long"}})"));
    const OpenAiProvider provider(SettingsFor(server));

    const ProviderReply reply = provider.Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, ProviderFailure::Refused);
    EXPECT_EQ(reply.Error->Text, "请求被拒绝:context too long");
    EXPECT_EQ(server.Server().RequestCount(), 2u);
    EXPECT_FALSE(provider.SchemaRefused());
}

// Every status of the table, answered by the server with a message and a Retry-After.
class OpenAiErrorTest : public ::testing::TestWithParam<StatusError> { };

// The expected text is the table's Text, with ":no" appended only when WithMessage is set. A
// Retry-After of "2" is read as seconds, giving 2000 ms, and only for passing failures; others
// carry no delay.
TEST_P(OpenAiErrorTest, IsOfItsKindWithItsText)
{
    const StatusError& entry = GetParam();
    StandInOpenAi server;
    OpenAiAnswer answer
        = OpenAiAnswer::RawReply(static_cast<int>(entry.Status), R"({"error":{"message":"no"}})");
    answer.Reply.Headers = { { "Retry-After", "2" } };
    server.Answers().Set(answer);

    const ProviderReply reply
        = OpenAiProvider(SettingsFor(server)).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, entry.Kind);
    EXPECT_EQ(reply.Error->Text, std::string(entry.Text) + (entry.WithMessage ? ":no" : ""));
    EXPECT_EQ(reply.Error->Passing, entry.Passing);
    if (entry.Passing) {
        EXPECT_EQ(reply.Error->RetryAfter, std::chrono::milliseconds(2000));
    } else {
        EXPECT_EQ(reply.Error->RetryAfter, std::nullopt);
    }
}

// One test runs per table entry, named after its status, for example Status429.
INSTANTIATE_TEST_SUITE_P(Statuses, OpenAiErrorTest,
    ::testing::ValuesIn(OpenAiProvider::ErrorTable().begin(), OpenAiProvider::ErrorTable().end()),
    [](const auto& paramInfo) { return "Status" + std::to_string(paramInfo.param.Status); });

// A status missing from ErrorTable is reported as Network, with the bare status number after the
// prefix.
TEST(OpenAiProviderTest, AStatusOutsideTheTableIsANetworkError)
{
    StandInOpenAi server;
    server.Answers().Set(OpenAiAnswer::RawReply(418, "{}"));

    const ProviderReply reply
        = OpenAiProvider(SettingsFor(server)).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, ProviderFailure::Network);
    EXPECT_EQ(reply.Error->Text, "网络访问错误:418");
}

// A 429 whose error type is insufficient_quota is classed as Quota and does not pass, so the body
// decides the kind, not the status alone.
TEST(OpenAiProviderTest, ARateLimitThatIsTheQuotaDoesNotPass)
{
    StandInOpenAi server;
    server.Answers().Set(OpenAiAnswer::RawReply(429,
        R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota"}})"));

    const ProviderReply reply
        = OpenAiProvider(SettingsFor(server)).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, ProviderFailure::Quota);
    EXPECT_FALSE(reply.Error->Passing);
}

// The server rejects the wrong key, which gives Credentials. The key sent must not appear in the
// text.
TEST(OpenAiProviderTest, AWrongKeyIsNeverInTheTextEvenWhenTheServerQuotesIt)
{
    StandInOpenAi server;
    OpenAiSettings settings = SettingsFor(server);
    settings.Key = "sk-wrong-but-very-secret-key";

    const ProviderReply wrong
        = OpenAiProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(wrong.Failed());
    EXPECT_EQ(wrong.Error->Kind, ProviderFailure::Credentials);
    EXPECT_THAT(wrong.Error->Text, Not(HasSubstr(settings.Key)));

    // A message the program shows, with the key quoted in it.
    server.Answers().Set(OpenAiAnswer::RawReply(
        404, R"({"error":{"message":"no model for key )" + server.Key() + R"( here"}})"));
    // Here the right key appears inside the server's 404 message and comes back as *** in the
    // shown text.
    const ProviderReply quoted
        = OpenAiProvider(SettingsFor(server)).Translate(NamesOf({ "a" }), EnglishToChinese);
    ASSERT_TRUE(quoted.Failed());
    EXPECT_EQ(quoted.Error->Text, "地址或模型不存在:no model for key *** here");
}

TEST(OpenAiProviderTest, AServerWithoutKeyGetsNoAuthorization)
{
    // The server is built with an empty key. With the settings' key cleared too, the request
    // carries no Authorization header and still succeeds.
    StandInOpenAi server("");
    OpenAiSettings settings = SettingsFor(server);
    settings.Key.clear();

    ASSERT_FALSE(OpenAiProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese).Failed());

    EXPECT_THAT(server.Server().Requests().front().Header("Authorization"), IsEmpty());
}

// The server knows only its own model, so any other model gets a 404 whose message follows the
// fixed prefix.
TEST(OpenAiProviderTest, AnotherModelIsRefusedByTheServer)
{
    StandInOpenAi server;
    OpenAiSettings settings = SettingsFor(server);
    settings.Model = "another-model";

    const ProviderReply reply
        = OpenAiProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Text, "地址或模型不存在:The model does not exist");
}

TEST(OpenAiProviderTest, ACompletionThatCannotBeReadFailsTheRequest)
{
    StandInOpenAi server;
    // The three bodies are not JSON, have an empty choices array, or have a content that is not a
    // string. Unlike the NotJson answer above, which fails no request, each of these fails the
    // whole request as UnreadableReply.
    for (const std::string& body : { std::string("not json"), std::string(R"({"choices":[]})"),
             std::string(R"({"choices":[{"message":{"content":5}}]})") }) {
        server.Answers().Set(OpenAiAnswer::RawReply(200, body));
        const ProviderReply reply
            = OpenAiProvider(SettingsFor(server)).Translate(NamesOf({ "a" }), EnglishToChinese);
        ASSERT_TRUE(reply.Failed()) << body;
        EXPECT_EQ(reply.Error->Kind, ProviderFailure::UnreadableReply) << body;
    }
}

TEST(OpenAiProviderTest, TheTimeoutEndsARequestThatNeverAnswers)
{
    StandInOpenAi server;
    server.Answers().Set(OpenAiAnswer::Of(OpenAiAnswerKind::Hold));
    OpenAiSettings settings = SettingsFor(server);
    // The server holds the request without answering, so only these one-second limits can end it.
    settings.Limits = OpenAiSettings::LimitsFor(1);

    const ProviderReply reply
        = OpenAiProvider(settings).Translate(NamesOf({ "a" }), EnglishToChinese);

    ASSERT_TRUE(reply.Failed());
    EXPECT_EQ(reply.Error->Kind, ProviderFailure::Network);
    // This pins the default transfer timeout, showing that the short limit set above, not the
    // default, ended the request.
    EXPECT_EQ(OpenAiSettings().Limits.TransferTimeoutMs, 120000);
}

TEST(OpenAiProviderTest, ACancelEndsARequestTheServerHolds)
{
    StandInOpenAi server;
    server.Answers().Set(OpenAiAnswer::Of(OpenAiAnswerKind::Hold));
    OpenAiSettings settings = SettingsFor(server);
    // Under the default limits a timeout would not end the request promptly, so only the cancel
    // can.
    settings.Limits = OpenAiSettings::LimitsFor(OpenAiSettings::DefaultTimeoutSeconds);
    const OpenAiProvider provider(settings);

    ExpectCancelledPromptly(
        CancelWhileHeld(provider, NamesOf({ "a", "b" }), EnglishToChinese, server.Server()));
}

TEST(OpenAiProviderTest, LimitsFollowTheSettings)
{
    OpenAiSettings settings;
    // Without overrides the provider allows 50 names and 4000 characters per request.
    EXPECT_EQ(OpenAiProvider(settings).Limits().NamesPerRequest, 50u);
    EXPECT_EQ(OpenAiProvider(settings).Limits().CharactersPerRequest, 4000u);
    // NamesPerRequest and RequestsPerSecond pass straight into Limits.
    settings.NamesPerRequest = 20;
    settings.RequestsPerSecond = 4;
    const ProviderLimits limits = OpenAiProvider(settings).Limits();
    EXPECT_EQ(limits.NamesPerRequest, 20u);
    EXPECT_EQ(limits.RequestsPerSecond, 4);
}

TEST(OpenAiProviderTest, TheEndpointIsTheBaseWithTheCompletionsPath)
{
    // EndpointFor appends the completions path to a base URL, with or without a trailing slash,
    // and leaves a URL that already ends in that path as it is.
    for (const char* url : { "http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1/",
             "http://127.0.0.1:8080/v1/chat/completions" })
        EXPECT_EQ(OpenAiProvider::EndpointFor(url), "http://127.0.0.1:8080/v1/chat/completions")
            << url;
}

} // namespace
} // namespace talvik::test
