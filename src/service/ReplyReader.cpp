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
std::string ReadSource(const Json::Value& element)
{
    const Json::Value& source = Member(element, "src");
    return source.isString() ? source.asString() : std::string();
}

// The failure text of the reply, or nothing when it carries translations.
std::optional<std::string> ReadTranslations(
    const Json::Value& root, std::vector<TranslatedLine>& lines)
{
    std::int32_t code = 0;
    if (!ReadErrorCode(Member(root, "error_code"), code))
        return InvalidErrorCodeMessage;
    if (code != 0)
        return ServiceErrorMessage(code);

    std::string to;
    std::string from;
    if (!ReadText(root, "to", to) || !ReadText(root, "from", from))
        return MalformedReplyMessage;
    if (from == to)
        return "源语言相同";

    const Json::Value& elements = Member(root, "trans_result");
    if (!elements.isArray())
        return std::nullopt;
    lines.reserve(elements.size());
    for (const Json::Value& element : elements) {
        TranslatedLine line;
        if (!element.isObject() || !ReadText(element, "dst", line.Translation))
            return MalformedReplyMessage;
        TrimTranslation(line.Translation);
        line.Source = ReadSource(element);
        lines.push_back(std::move(line));
    }
    return std::nullopt;
}

} // namespace

bool ReadReply(const std::string& body, std::vector<TranslatedLine>& lines, std::string& failure)
{
    lines.clear();
    failure.clear();
    std::optional<std::string> failed;
    try {
        Json::Value root;
        if (Parse(body, root))
            failed = ReadTranslations(root, lines);
        else
            failed = "JSON对象创建失败";
    } catch (const std::exception&) {
        // jsoncpp reports some faults, such as nesting beyond its depth limit, by throwing.
        failed = "JSON对象创建失败";
    }
    if (!failed)
        return true;
    lines.clear();
    failure = std::move(*failed);
    return false;
}

} // namespace talvik
