/*
 * Sends a batch of names as one chat completion to the configured server and turns the model's
 * answer into a result per name. Send builds the body with ChatRequestBody, posts it through Post,
 * and takes choices[0].message.content with ContentOf; AnswerJson and AnswersById then match texts
 * to names by id. A failed transfer goes through TransferFailure, and a non-200 status goes
 * through ErrorOf, which uses OpenAiErrors and the server's own message. RefusesSchema is shared
 * by every Send on one provider. Once a server has refused the schema and then accepted the plain
 * body, later requests leave the schema out.
 */
#include "service/openai/OpenAiProvider.h"

#include "service/JsonText.h"
#include "service/LanguageTable.h"
#include "service/UrlParts.h"
#include "service/openai/ChatAnswer.h"
#include "service/openai/ChatRequest.h"

#include <algorithm>
#include <array>

namespace talvik {

namespace {

// The languages by their English names, which every model knows.
constexpr std::array<LanguageCodes, 29> ModelLanguages { {
    { "auto", "", nullptr },
    { "zh", "Simplified Chinese", "Simplified Chinese" },
    { "en", "English", "English" },
    { "yue", "Cantonese", "Cantonese" },
    { "wyw", "Classical Chinese", "Classical Chinese" },
    { "jp", "Japanese", "Japanese" },
    { "kor", "Korean", "Korean" },
    { "fra", "French", "French" },
    { "spa", "Spanish", "Spanish" },
    { "th", "Thai", "Thai" },
    { "ara", "Arabic", "Arabic" },
    { "ru", "Russian", "Russian" },
    { "pt", "Portuguese", "Portuguese" },
    { "de", "German", "German" },
    { "it", "Italian", "Italian" },
    { "el", "Greek", "Greek" },
    { "nl", "Dutch", "Dutch" },
    { "pl", "Polish", "Polish" },
    { "bul", "Bulgarian", "Bulgarian" },
    { "est", "Estonian", "Estonian" },
    { "dan", "Danish", "Danish" },
    { "fin", "Finnish", "Finnish" },
    { "cs", "Czech", "Czech" },
    { "rom", "Romanian", "Romanian" },
    { "slo", "Slovenian", "Slovenian" },
    { "swe", "Swedish", "Swedish" },
    { "hu", "Hungarian", "Hungarian" },
    { "cht", "Traditional Chinese", "Traditional Chinese" },
    { "vie", "Vietnamese", "Vietnamese" },
} };

using enum ProviderFailure;

constexpr std::array<StatusError, 12> OpenAiErrors { {
    { 400, "请求被拒绝", Refused, false, true },
    { 401, "密钥无效", Credentials, false, false },
    { 402, "账户余额不足", Quota, false, false },
    { 403, "无权使用该服务或模型", Credentials, false, true },
    { 404, "地址或模型不存在", Refused, false, true },
    { 408, "服务器处理超时", Busy, true, false },
    { 413, "请求过大", Refused, false, false },
    { 422, "请求参数错误", Refused, false, true },
    { 429, "请求过于频繁", RateLimit, true, false },
    { 500, "服务器内部错误", Busy, true, true },
    { 502, "服务暂时不可用", Busy, true, false },
    { 503, "服务暂时不可用", Busy, true, false },
} };

constexpr const char* QuotaUsedMessage = "额度已用完";

// The server's own words about a refusal: {"error": {"message"}}, {"error": "..."},
// {"message"} or {"detail"}, as the servers of this kind write them.
std::string MessageOf(const Json::Value& root)
{
    const Json::Value& error = JsonMember(root, "error");
    // The first string wins, in this order: error.message, error itself when it is a string, then
    // the top-level message, then detail.
    for (const Json::Value* candidate : { &JsonMember(error, "message"), &error,
             &JsonMember(root, "message"), &JsonMember(root, "detail") }) {
        if (candidate->isString())
            return candidate->asString();
    }
    return {};
}

// A 429 that says the account's quota, not the pace, is the matter.
bool SaysQuotaUsed(const Json::Value& root)
{
    const Json::Value& error = JsonMember(root, "error");
    for (const char* member : { "code", "type" }) {
        const Json::Value& value = JsonMember(error, member);
        if (value.isString() && value.asString() == "insufficient_quota")
            return true;
    }
    return false;
}

// The answer's text from a completion: choices[0].message.content (null reads as empty).
std::optional<std::string> ContentOf(const std::string& body)
{
    const std::optional<Json::Value> root = ParseJson(body);
    if (!root)
        return std::nullopt;
    const Json::Value& choices = JsonMember(*root, "choices");
    if (!choices.isArray() || choices.empty())
        return std::nullopt;
    const Json::Value& message = JsonMember(choices[0], "message");
    const Json::Value& content = JsonMember(message, "content");
    // A message that is not an object, or content that is neither a string nor null, makes the
    // reply unreadable. Null content becomes an empty answer rather than a failure.
    if (!message.isObject() || (!content.isString() && !content.isNull()))
        return std::nullopt;
    return content.isString() ? content.asString() : std::string();
}

bool RefusesFormat(long status)
{
    // These two statuses are taken as a possible refusal of response_format, and Send resends once
    // without it.
    return status == 400 || status == 422;
}

} // namespace

HttpLimits OpenAiSettings::LimitsFor(int timeoutSeconds)
{
    HttpLimits limits;
    // Values below one second are raised to one, so 0 gives 1000 ms and 30 gives 30000 ms.
    limits.TransferTimeoutMs = 1000L * std::max(1, timeoutSeconds);
    return limits;
}

OpenAiProvider::OpenAiProvider(OpenAiSettings settings)
    : Settings(std::move(settings))
{
}

std::string OpenAiProvider::EndpointFor(const std::string& url)
{
    const std::string base = WithoutTrailingSlashes(url);
    // Trailing slashes are removed first, so an address given with or without a final slash gets
    // CompletionsPath added once, and one already ending in it is kept as is.
    return base.ends_with(CompletionsPath) ? base : base + CompletionsPath;
}

std::span<const StatusError> OpenAiProvider::ErrorTable()
{
    return OpenAiErrors;
}

ProviderLimits OpenAiProvider::Limits() const
{
    ProviderLimits limits;
    // Settings below 1 are raised to 1, so a zero setting still sends one name a request and one
    // request a second.
    limits.NamesPerRequest = static_cast<std::size_t>(std::max(1, Settings.NamesPerRequest));
    limits.CharactersPerRequest = CharactersPerRequest;
    limits.RequestsPerSecond = std::max(1, Settings.RequestsPerSecond);
    return limits;
}

Result<ProviderLanguages> OpenAiProvider::MapLanguages(const LanguagePair& languages) const
{
    return MapLanguagePair(ModelLanguages, languages, Caption());
}

HttpReply OpenAiProvider::Post(std::string body, const ManualResetEvent* cancel) const
{
    HttpRequest request;
    request.Method = HttpMethod::Post;
    request.Url = EndpointFor(Settings.Url);
    request.Proxy = Settings.Proxy;
    request.Headers = { "Content-Type: application/json" };
    // An empty key sends no Authorization header, for servers that ask for none.
    if (!Settings.Key.empty())
        request.Headers.push_back("Authorization: Bearer " + Settings.Key);
    request.Body = std::move(body);
    return HttpSend(request, Settings.Limits, cancel);
}

ProviderError OpenAiProvider::ErrorOf(const HttpReply& reply) const
{
    const std::optional<Json::Value> root = ParseJson(reply.Body);
    const Json::Value& body = root ? *root : Json::Value::nullSingleton();
    // A 429 whose error code or type is insufficient_quota is reported as Quota with a fixed text,
    // not as the table's RateLimit row.
    if (reply.Status == 429 && SaysQuotaUsed(body))
        return { Quota, QuotaUsedMessage, false, {} };
    return StatusErrorOf(OpenAiErrors, reply, MessageOf(body), { Settings.Key });
}

ProviderReply OpenAiProvider::Send(std::span<const ProviderName> names,
    const ProviderLanguages& languages, const ManualResetEvent* cancel) const
{
    // RefusesSchema is only ever set to true here, so once it is set every later Send on this
    // provider goes without the schema.
    const bool withSchema = !RefusesSchema.load();
    HttpReply reply = Post(ChatRequestBody(Settings.Model, names, languages, withSchema), cancel);
    // A 400 or 422 to the schema body gets exactly one resend without it, and that second reply
    // replaces the first whatever its status. The flag is set only when the resend returns 200, so
    // a request refused for other reasons still tries the schema next time.
    if (withSchema && RefusesFormat(reply.Status)) {
        reply = Post(ChatRequestBody(Settings.Model, names, languages, false), cancel);
        if (reply.Status == 200)
            RefusesSchema.store(true);
    }
    if (std::optional<ProviderError> failed = TransferFailure(reply))
        return ProviderReply::Failure(std::move(*failed));
    if (reply.Status != 200)
        return ProviderReply::Failure(ErrorOf(reply));
    const std::optional<std::string> content = ContentOf(reply.Body);
    if (!content)
        return ProviderReply::Failure({ UnreadableReply, UnreadableReplyMessage, false, {} });
    // Names are matched only by the ids in the answer. An answer with no usable JSON leaves every
    // name without a text.
    return AnswersById(names, AnswerJson(*content));
}

} // namespace talvik
