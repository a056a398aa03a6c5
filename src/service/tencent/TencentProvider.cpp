/*
 * Translates a block of names with Tencent's batch action. Send checks a user-set address first,
 * then Payload puts the texts into JSON in block order. SignedRequest signs that JSON for the
 * address's host and a timestamp and adds the headers, and HttpSend performs the transfer.
 * ReadReply then turns the body into one of two things. A refusal becomes an error through
 * TencentErrorOf, and a list of texts is paired with the names by position. MapLanguages looks the
 * pair up in TencentLanguages with this provider's caption.
 */
#include "service/tencent/TencentProvider.h"

#include "service/JsonText.h"
#include "service/LanguageTable.h"
#include "service/ProviderReplies.h"
#include "service/UrlParts.h"
#include "service/tencent/Tc3Signature.h"
#include "service/tencent/TencentErrors.h"

#include <array>
#include <ctime>

namespace talvik {

namespace {

// The table MapLanguages hands to MapLanguagePair. Its three columns follow the layout of
// LanguageCodes.
constexpr std::array<LanguageCodes, 29> TencentLanguages { {
    { "auto", "auto", nullptr },
    { "zh", "zh", "zh" },
    { "en", "en", "en" },
    { "yue", nullptr, nullptr },
    { "wyw", nullptr, nullptr },
    { "jp", "ja", "ja" },
    { "kor", "ko", "ko" },
    { "fra", "fr", "fr" },
    { "spa", "es", "es" },
    { "th", "th", "th" },
    { "ara", "ar", "ar" },
    { "ru", "ru", "ru" },
    { "pt", "pt", "pt" },
    { "de", "de", "de" },
    { "it", "it", "it" },
    { "el", nullptr, nullptr },
    { "nl", nullptr, nullptr },
    { "pl", nullptr, nullptr },
    { "bul", nullptr, nullptr },
    { "est", nullptr, nullptr },
    { "dan", nullptr, nullptr },
    { "fin", nullptr, nullptr },
    { "cs", nullptr, nullptr },
    { "rom", nullptr, nullptr },
    { "slo", nullptr, nullptr },
    { "swe", nullptr, nullptr },
    { "hu", nullptr, nullptr },
    { "cht", "zh-TW", "zh-TW" },
    { "vie", "vi", "vi" },
} };

// The request is signed for the host of the address, so an address must name one.
constexpr const char* InvalidUrlMessage = "服务地址无效:需以 http:// 或 https:// 开头";

// Each name's text goes into SourceTextList in the block's order. ReadReply relies on that order,
// because the answers are matched back to the names by position.
std::string Payload(std::span<const ProviderName> names, const ProviderLanguages& languages)
{
    Json::Value body;
    body["Source"] = languages.From;
    body["Target"] = languages.To;
    body["ProjectId"] = 0;
    Json::Value& texts = body["SourceTextList"];
    // The list is made an empty array first, so a block with no names sends [] rather than null.
    texts = Json::Value(Json::arrayValue);
    for (const ProviderName& name : names)
        texts.append(name.Text);
    return WriteJson(body);
}

} // namespace

TencentProvider::TencentProvider(TencentSettings settings)
    : Settings(std::move(settings))
{
}

ProviderLimits TencentProvider::Limits() const
{
    ProviderLimits limits;
    // These numbers are fixed and are not taken from Settings.
    limits.NamesPerRequest = 100;
    limits.CharactersPerRequest = 1800;
    limits.RequestsPerSecond = 5;
    return limits;
}

Result<ProviderLanguages> TencentProvider::MapLanguages(const LanguagePair& languages) const
{
    return MapLanguagePair(TencentLanguages, languages, Caption());
}

std::optional<HttpRequest> TencentProvider::SignedRequest(std::string payload) const
{
    HttpRequest request;
    request.Method = HttpMethod::Post;
    // One address string serves both the transfer and, through HostOfUrl, the signed Host. A relay
    // address is therefore signed for the relay's own host.
    request.Url = Settings.Url.empty() ? DefaultUrl : Settings.Url;
    request.Proxy = Settings.Proxy;

    Tc3Input input;
    input.SecretId = Settings.SecretId;
    input.SecretKey = Settings.SecretKey;
    input.Service = Service;
    input.Host = HostOfUrl(request.Url);
    input.Action = Action;
    input.ContentType = ContentType;
    // A Clock in the settings fixes the timestamp, so the same input gives the same signature. The
    // value is both signed and sent as X-TC-Timestamp, and the two must match.
    input.Timestamp = Settings.Clock ? Settings.Clock() : std::time(nullptr);
    input.Payload = std::move(payload);
    const std::optional<Tc3Signature> signature = SignTc3(input);
    // An address without a host and a failed signature both give nothing. Send reports the two
    // cases as one failure.
    if (input.Host.empty() || !signature)
        return std::nullopt;

    // Content-Type, Host and X-TC-Action must carry exactly the values that were signed, because
    // SignedHeaders names all three. Version, region, timestamp and language are sent but not part
    // of the signed headers.
    request.Headers = {
        "Authorization: " + signature->Authorization,
        std::string("Content-Type: ") + ContentType,
        "Host: " + input.Host,
        std::string("X-TC-Action: ") + Action,
        "X-TC-Timestamp: " + std::to_string(input.Timestamp),
        std::string("X-TC-Version: ") + Version,
        "X-TC-Region: " + (Settings.Region.empty() ? std::string(DefaultRegion) : Settings.Region),
        // Messages of errors the table does not know come in Chinese.
        "X-TC-Language: zh-CN",
    };
    // The payload was moved into input for signing, so it is taken back from there. The body is
    // thus the very bytes whose hash was signed.
    request.Body = std::move(input.Payload);
    return request;
}

ProviderReply TencentProvider::Send(std::span<const ProviderName> names,
    const ProviderLanguages& languages, const ManualResetEvent* cancel) const
{
    // Only a user-set address is checked here, and the failure gets a message that says what is
    // wrong. The default address is not checked.
    if (!Settings.Url.empty() && HostOfUrl(Settings.Url).empty())
        return ProviderReply::Failure({ ProviderFailure::Refused, InvalidUrlMessage, false, {} });
    // Any request that is still missing at this point failed in SignedRequest, either in signing
    // or for lack of a host.
    const std::optional<HttpRequest> request = SignedRequest(Payload(names, languages));
    if (!request)
        return ProviderReply::Failure({ ProviderFailure::Refused, "翻译请求失败", false, {} });
    const HttpReply reply = HttpSend(*request, Settings.Limits, cancel);
    // Whatever TransferFailure finds in the reply ends the block before its body is read.
    if (std::optional<ProviderError> failed = TransferFailure(reply))
        return ProviderReply::Failure(std::move(*failed));
    return ReadReply(names, reply);
}

ProviderReply TencentProvider::ReadReply(
    std::span<const ProviderName> names, const HttpReply& reply) const
{
    // The service answers everything, refusals too, with status 200.
    if (reply.Status != 200)
        return ProviderReply::Failure(NetworkFailure(reply.Status));
    // A body that is not JSON and a reply without a Response object are both reported as
    // unreadable.
    const std::optional<Json::Value> root = ParseJson(reply.Body);
    const Json::Value& response
        = root ? JsonMember(*root, "Response") : Json::Value::nullSingleton();
    if (!response.isObject())
        return ProviderReply::Failure(
            { ProviderFailure::UnreadableReply, UnreadableReplyMessage, false, {} });

    const Json::Value& error = JsonMember(response, "Error");
    // A Response with an Error member is a refusal even under status 200. A Code or Message that
    // is not a string becomes empty, and an empty code falls through to TencentErrorOf's general
    // text.
    if (!error.isNull()) {
        const Json::Value& code = JsonMember(error, "Code");
        const Json::Value& message = JsonMember(error, "Message");
        return ProviderReply::Failure(TencentErrorOf(code.isString() ? code.asString() : "",
            message.isString() ? message.asString() : "", Settings.SecretKey));
    }
    const Json::Value& targets = JsonMember(response, "TargetTextList");
    if (!targets.isArray())
        return ProviderReply::Failure(
            { ProviderFailure::UnreadableReply, UnreadableReplyMessage, false, {} });
    // An answer that is not a string becomes nullopt in its own place rather than shifting the
    // later texts. ByPosition therefore still pairs the n-th answer with the n-th name.
    std::vector<std::optional<std::string>> texts;
    for (const Json::Value& target : targets)
        texts.push_back(
            target.isString() ? std::optional<std::string>(target.asString()) : std::nullopt);
    return ByPosition(names, texts);
}

} // namespace talvik
