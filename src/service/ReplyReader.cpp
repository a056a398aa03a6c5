#include "service/ReplyReader.h"

#include "service/JsonText.h"
#include "service/ReplyErrorCode.h"
#include "service/ServiceVocabularies.h"

#include <exception>
#include <optional>

namespace talvik {

namespace {

// A member read as text: missing or null reads as empty; any kind but text is refused.
std::optional<std::string> ReadText(const Json::Value& holder, const char* name)
{
    const Json::Value& member = JsonMember(holder, name);
    if (member.isNull())
        return std::string();
    if (!member.isString())
        return std::nullopt;
    return member.asString();
}

void TrimTranslation(std::string& text)
{
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (!text.empty() && text.back() == '!')
        text.pop_back();
}

// The reply's root: an object or an array; nothing for a body that is neither, or no JSON.
std::optional<Json::Value> Parse(const std::string& body)
{
    std::optional<Json::Value> root = ParseJson(body);
    if (!root || (!root->isObject() && !root->isArray()))
        return std::nullopt;
    return root;
}

// The source line is only a hint for matching; one of the wrong kind reads as none.
std::optional<std::string> ReadSource(const Json::Value& element)
{
    const Json::Value& source = JsonMember(element, "src");
    if (!source.isString())
        return std::nullopt;
    return source.asString();
}

// The text for a refusal: the service's own message, or for a code it has none for the code
// itself and whatever the reply says about it, so that a row never fails without a reason.
std::string RefusalMessage(std::int32_t code, const Json::Value& root)
{
    std::string message = ServiceErrorMessage(code);
    if (!message.empty())
        return message;
    message = "错误码:" + std::to_string(code);
    const Json::Value& detail = JsonMember(root, "error_msg");
    if (detail.isString() && !detail.asString().empty())
        message += " " + detail.asString();
    return message;
}

TranslationReply ReadTranslations(const Json::Value& root)
{
    const std::optional<std::int32_t> code = ReadErrorCode(JsonMember(root, "error_code"));
    if (!code)
        return TranslationReply::Failed(InvalidErrorCodeMessage, ProviderFailure::UnreadableReply);
    if (*code != 0 && *code != ServiceSuccessCode)
        return TranslationReply::Failed(
            RefusalMessage(*code, root), ServiceErrorKind(*code), *code);

    const std::optional<std::string> to = ReadText(root, "to");
    const std::optional<std::string> from = ReadText(root, "from");
    if (!to || !from)
        return TranslationReply::Failed(MalformedReplyMessage, ProviderFailure::UnreadableReply);
    if (*from == *to)
        return TranslationReply::Failed("源语言相同", ProviderFailure::Language);

    TranslationReply reply;
    reply.Outcome = ReplyOutcome::Translated;
    const Json::Value& elements = JsonMember(root, "trans_result");
    if (!elements.isArray())
        return reply;
    reply.Lines.reserve(elements.size());
    for (const Json::Value& element : elements) {
        // An element that is no object (null, say) has no "dst": its line gets an empty
        // translation, and the other lines of the block keep theirs.
        std::optional<std::string> translation = ReadText(element, "dst");
        if (!translation)
            return TranslationReply::Failed(
                MalformedReplyMessage, ProviderFailure::UnreadableReply);
        TrimTranslation(*translation);
        reply.Lines.push_back({ ReadSource(element), std::move(*translation) });
    }
    return reply;
}

} // namespace

TranslationReply ReadReply(const std::string& body)
{
    try {
        const std::optional<Json::Value> root = Parse(body);
        if (!root)
            return TranslationReply::Failed("JSON对象创建失败", ProviderFailure::UnreadableReply);
        return ReadTranslations(*root);
    } catch (const std::exception&) {
        // jsoncpp reports some faults, such as nesting beyond its depth limit, by throwing.
        return TranslationReply::Failed("JSON对象创建失败", ProviderFailure::UnreadableReply);
    }
}

} // namespace talvik
