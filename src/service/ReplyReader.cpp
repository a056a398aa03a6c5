#include "service/ReplyReader.h"

#include "service/ReplyErrorCode.h"
#include "service/ServiceVocabularies.h"

#include <json/reader.h>

#include <cstring>
#include <exception>
#include <memory>
#include <optional>

namespace talvik {

namespace {

// A member of an object; null for a missing member and for a holder that is no object (an
// array root has no members), where jsoncpp's own lookup would throw.
const Json::Value& Member(const Json::Value& holder, const char* name)
{
    if (!holder.isObject())
        return Json::Value::nullSingleton();
    const Json::Value* found = holder.find(name, name + std::strlen(name));
    return found != nullptr ? *found : Json::Value::nullSingleton();
}

// A member read as text: missing or null reads as empty; any kind but text is refused.
bool ReadText(const Json::Value& holder, const char* name, std::string& text)
{
    const Json::Value& member = Member(holder, name);
    if (member.isNull()) {
        text.clear();
        return true;
    }
    if (!member.isString())
        return false;
    text = member.asString();
    return true;
}

void TrimTranslation(std::string& text)
{
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (!text.empty() && text.back() == '!')
        text.pop_back();
}

bool Parse(const std::string& body, Json::Value& root)
{
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors))
        return false;
    return root.isObject() || root.isArray();
}

// The source line is only a hint for matching; one of the wrong kind reads as none.
std::optional<std::string> ReadSource(const Json::Value& element)
{
    const Json::Value& source = Member(element, "src");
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
    const Json::Value& detail = Member(root, "error_msg");
    if (detail.isString() && !detail.asString().empty())
        message += " " + detail.asString();
    return message;
}

TranslationReply ReadTranslations(const Json::Value& root)
{
    std::int32_t code = 0;
    if (!ReadErrorCode(Member(root, "error_code"), code))
        return TranslationReply::Failed(InvalidErrorCodeMessage);
    if (code != 0 && code != ServiceSuccessCode)
        return TranslationReply::Failed(RefusalMessage(code, root), code);

    std::string to;
    std::string from;
    if (!ReadText(root, "to", to) || !ReadText(root, "from", from))
        return TranslationReply::Failed(MalformedReplyMessage);
    if (from == to)
        return TranslationReply::Failed("源语言相同");

    TranslationReply reply;
    reply.Outcome = ReplyOutcome::Translated;
    const Json::Value& elements = Member(root, "trans_result");
    if (!elements.isArray())
        return reply;
    reply.Lines.reserve(elements.size());
    for (const Json::Value& element : elements) {
        TranslatedLine& line = reply.Lines.emplace_back();
        // An element that is no object (null, say) has no "dst": its line gets an empty
        // translation, and the other lines of the block keep theirs.
        if (!ReadText(element, "dst", line.Translation))
            return TranslationReply::Failed(MalformedReplyMessage);
        TrimTranslation(line.Translation);
        line.Source = ReadSource(element);
    }
    return reply;
}

} // namespace

TranslationReply ReadReply(const std::string& body)
{
    try {
        Json::Value root;
        if (!Parse(body, root))
            return TranslationReply::Failed("JSON对象创建失败");
        return ReadTranslations(root);
    } catch (const std::exception&) {
        // jsoncpp reports some faults, such as nesting beyond its depth limit, by throwing.
        return TranslationReply::Failed("JSON对象创建失败");
    }
}

} // namespace talvik
