/*
 * Answers DeepL's translate request. Handle checks the method and path, the key, the content type
 * and the JSON body, in that order, and refuses with {"message": ...} bodies. Only after all
 * checks pass does it take the next answer from the queue to shape the reply. That reply echoes
 * each text with the prefix "译:", drops one translation, goes out as given, or is marked for the
 * host to hold.
 */
#include "support/StandInDeepL.h"

#include "service/JsonText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace talvik::test {

namespace {

// Codes accepted for source_lang; target_lang accepts these as well.
constexpr std::array<std::string_view, 30> SourceCodes { "AR", "BG", "CS", "DA", "DE", "EL", "EN",
    "ES", "ET", "FI", "FR", "HU", "ID", "IT", "JA", "KO", "LT", "LV", "NB", "NL", "PL", "PT", "RO",
    "RU", "SK", "SL", "SV", "TR", "UK", "ZH" };
// Codes that target_lang accepts in addition to SourceCodes.
constexpr std::array<std::string_view, 8> TargetOnlyCodes { "EN-GB", "EN-US", "PT-BR", "PT-PT",
    "ZH-HANS", "ZH-HANT", "EN", "PT" };

bool Among(const auto& codes, const std::string& code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

StandInReply Message(int status, const std::string& message)
{
    Json::Value body;
    body["message"] = message;
    return StandInReply::Json(status, WriteJson(body));
}

} // namespace

DeepLAnswer DeepLAnswer::Of(DeepLAnswerKind kind)
{
    DeepLAnswer answer;
    answer.Kind = kind;
    return answer;
}

DeepLAnswer DeepLAnswer::RawReply(int status, std::string body)
{
    DeepLAnswer answer;
    answer.Kind = DeepLAnswerKind::Raw;
    answer.Reply = StandInReply::Json(status, std::move(body));
    return answer;
}

StandInDeepL::StandInDeepL()
    : Host([this](const PostedRequest& request) { return Handle(request); })
{
}

StandInReply StandInDeepL::Handle(const PostedRequest& request)
{
    if (request.Method != "POST" || request.Path != "/v2/translate")
        return Message(404, "Not found");
    const std::string authorization = request.Header("Authorization");
    const std::string prefix = "DeepL-Auth-Key ";
    // A header without this exact prefix yields an empty key, which matches neither key and
    // appears empty in the 403 text.
    const std::string key
        = authorization.starts_with(prefix) ? authorization.substr(prefix.size()) : "";
    if (key != FreeKey && key != ProKey)
        return Message(403, "Authorization failed for key " + key);
    if (!request.Header("Content-Type").starts_with("application/json"))
        return Message(415, "Unsupported media type");

    const std::optional<Json::Value> body = ParseJson(request.Body, true);
    // Unparseable JSON is treated like a missing text member, so both give the same 400.
    const Json::Value& texts = body ? JsonMember(*body, "text") : Json::Value::nullSingleton();
    if (!texts.isArray() || texts.empty())
        return Message(400, "Parameter 'text' not specified.");
    if (texts.size() > 50)
        return Message(413, "Too many texts.");
    const Json::Value& source = JsonMember(*body, "source_lang");
    const Json::Value& target = JsonMember(*body, "target_lang");
    if (!source.isNull() && (!source.isString() || !Among(SourceCodes, source.asString())))
        return Message(400, "Value for 'source_lang' not supported.");
    if (!target.isString()
        || (!Among(SourceCodes, target.asString()) && !Among(TargetOnlyCodes, target.asString())))
        return Message(400, "Value for 'target_lang' not supported.");

    // No refused request uses up a scripted answer, since the answer is taken only after the
    // checks above. A text that is not a string, found below, still uses one.
    const DeepLAnswer answer = Queue.Next();
    if (answer.Kind == DeepLAnswerKind::Raw)
        return answer.Reply;
    Json::Value reply;
    Json::Value& translations = reply["translations"];
    translations = Json::Value(Json::arrayValue);
    for (const Json::Value& text : texts) {
        if (!text.isString())
            return Message(400, "Parameter 'text' holds no text.");
        Json::Value translation;
        // Without source_lang, every text is reported as detected English.
        translation["detected_source_language"] = source.isNull() ? "EN" : source.asString();
        translation["text"] = "译:" + text.asString();
        translations.append(translation);
    }
    // texts is never empty here, so this removes one entry: three texts give two translations, and
    // one text gives an empty list.
    if (answer.Kind == DeepLAnswerKind::FewerTexts)
        translations.resize(translations.size() - 1);
    StandInReply sent = StandInReply::Json(200, WriteJson(reply));
    sent.Hold = answer.Kind == DeepLAnswerKind::Hold;
    return sent;
}

} // namespace talvik::test
