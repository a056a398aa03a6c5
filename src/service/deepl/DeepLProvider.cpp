/*
 * Sends a batch of names to DeepL as one JSON POST and turns the reply into a result per name.
 * Send picks the address from the key and Url setting, builds the body with Payload and hands it
 * to HttpSend. A failed transfer or a status other than 200 becomes a failure through
 * TransferFailure or the DeepLErrors table, using the server's message from MessageOf. A 200 reply
 * goes to ReadTranslations, which pairs texts with names by position. The language table maps the
 * program's codes to DeepL's source and target codes; null entries mark languages DeepL lacks.
 */
#include "service/deepl/DeepLProvider.h"

#include "service/JsonText.h"
#include "service/LanguageTable.h"
#include "service/ProviderReplies.h"
#include "service/UrlParts.h"

#include <array>

namespace talvik {

namespace {

// Portuguese goes to Portugal's Portuguese; Chinese as a target is Simplified Chinese.
constexpr std::array<LanguageCodes, 29> DeepLLanguages { {
    { "auto", "", nullptr },
    { "zh", "ZH", "ZH" },
    { "en", "EN", "EN-US" },
    { "yue", nullptr, nullptr },
    { "wyw", nullptr, nullptr },
    { "jp", "JA", "JA" },
    { "kor", "KO", "KO" },
    { "fra", "FR", "FR" },
    { "spa", "ES", "ES" },
    { "th", nullptr, nullptr },
    { "ara", "AR", "AR" },
    { "ru", "RU", "RU" },
    { "pt", "PT", "PT-PT" },
    { "de", "DE", "DE" },
    { "it", "IT", "IT" },
    { "el", "EL", "EL" },
    { "nl", "NL", "NL" },
    { "pl", "PL", "PL" },
    { "bul", "BG", "BG" },
    { "est", "ET", "ET" },
    { "dan", "DA", "DA" },
    { "fin", "FI", "FI" },
    { "cs", "CS", "CS" },
    { "rom", "RO", "RO" },
    { "slo", "SL", "SL" },
    { "swe", "SV", "SV" },
    { "hu", "HU", "HU" },
    { "cht", "ZH", "ZH-HANT" },
    { "vie", nullptr, nullptr },
} };

using enum ProviderFailure;

// Each row gives a status, the text shown, the failure kind and two flags; StatusErrorOf reads
// them. 429 and 529 both count as RateLimit, and 500 and 503 both count as Busy.
constexpr std::array<StatusError, 10> DeepLErrors { {
    { 400, "请求参数错误", Refused, false, true },
    { 401, "DeepL 密钥无效", Credentials, false, false },
    { 403, "DeepL 密钥无效,或与所用的主机不符(免费版的密钥以 :fx 结尾)", Credentials, false,
        false },
    { 413, "请求过大", Refused, false, false },
    { 414, "请求地址过长", Refused, false, false },
    { 429, "请求过于频繁", RateLimit, true, false },
    { 456, "本月的字符额度已用完", Quota, false, false },
    { 500, "DeepL 服务内部错误", Busy, true, false },
    { 503, "DeepL 服务暂时不可用", Busy, true, false },
    { 529, "请求过于频繁", RateLimit, true, false },
} };

std::string Payload(std::span<const ProviderName> names, const ProviderLanguages& languages)
{
    Json::Value body;
    Json::Value& texts = body["text"];
    texts = Json::Value(Json::arrayValue);
    for (const ProviderName& name : names)
        texts.append(name.Text);
    // An empty source code, as the "auto" row gives, leaves source_lang out, so DeepL detects the
    // language itself.
    if (!languages.From.empty())
        body["source_lang"] = languages.From;
    body["target_lang"] = languages.To;
    return WriteJson(body);
}

ProviderReply ReadTranslations(std::span<const ProviderName> names, const std::string& body)
{
    const std::optional<Json::Value> root = ParseJson(body);
    const Json::Value& translations
        = root ? JsonMember(*root, "translations") : Json::Value::nullSingleton();
    // A body that is not JSON, or that has no translations array, fails the whole batch as one
    // unreadable reply.
    if (!translations.isArray())
        return ProviderReply::Failure({ UnreadableReply, UnreadableReplyMessage, false, {} });
    std::vector<std::optional<std::string>> texts;
    for (const Json::Value& translation : translations) {
        const Json::Value& text = JsonMember(translation, "text");
        // An entry without a string text keeps its slot as nullopt, so the entries after it still
        // line up with their names by position.
        texts.push_back(
            text.isString() ? std::optional<std::string>(text.asString()) : std::nullopt);
    }
    // ByPosition pairs the i-th text with the i-th name.
    return ByPosition(names, texts);
}

std::string MessageOf(const std::string& body)
{
    const std::optional<Json::Value> root = ParseJson(body);
    const Json::Value& message = root ? JsonMember(*root, "message") : Json::Value::nullSingleton();
    return message.isString() ? message.asString() : std::string();
}

} // namespace

DeepLProvider::DeepLProvider(DeepLSettings settings)
    : Settings(std::move(settings))
{
}

std::span<const StatusError> DeepLProvider::ErrorTable()
{
    return DeepLErrors;
}

std::string DeepLProvider::EndpointFor(const std::string& key, const std::string& url)
{
    if (!url.empty()) {
        const std::string base = WithoutTrailingSlashes(url);
        return base.ends_with(TranslatePath) ? base : base + TranslatePath;
    }
    // With no Url setting, a key ending in ":fx" goes to the free plan's host and any other key
    // goes to the pro host.
    return key.ends_with(":fx") ? FreeUrl : ProUrl;
}

ProviderLimits DeepLProvider::Limits() const
{
    ProviderLimits limits;
    limits.NamesPerRequest = 50;
    limits.CharactersPerRequest = 10000;
    limits.RequestsPerSecond = 5;
    return limits;
}

Result<ProviderLanguages> DeepLProvider::MapLanguages(const LanguagePair& languages) const
{
    return MapLanguagePair(DeepLLanguages, languages, Caption());
}

ProviderReply DeepLProvider::Send(std::span<const ProviderName> names,
    const ProviderLanguages& languages, const ManualResetEvent* cancel) const
{
    HttpRequest request;
    request.Method = HttpMethod::Post;
    request.Url = EndpointFor(Settings.Key, Settings.Url);
    request.Proxy = Settings.Proxy;
    request.Headers
        = { "Authorization: DeepL-Auth-Key " + Settings.Key, "Content-Type: application/json" };
    request.Body = Payload(names, languages);

    const HttpReply reply = HttpSend(request, Settings.Limits, cancel);
    // TransferFailure is asked first; the status is looked up in the error table only when it
    // reports nothing.
    if (std::optional<ProviderError> failed = TransferFailure(reply))
        return ProviderReply::Failure(std::move(*failed));
    if (reply.Status != 200)
        return ProviderReply::Failure(
            StatusErrorOf(DeepLErrors, reply, MessageOf(reply.Body), { Settings.Key }));
    return ReadTranslations(names, reply.Body);
}

} // namespace talvik
