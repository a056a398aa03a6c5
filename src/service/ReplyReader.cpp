#include "service/ReplyReader.h"

#include "service/FailureText.h"
#include "service/ReplyErrorCode.h"
#include "service/ServiceVocabularies.h"

#include <json/reader.h>

#include <cstring>
#include <exception>
#include <memory>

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

bool ReadTranslations(const Json::Value& root, std::vector<std::string>& results)
{
    std::int32_t code = 0;
    if (!ReadErrorCode(Member(root, "error_code"), code))
        return FailWith(results, InvalidErrorCodeMessage);
    if (code != 0)
        return FailWith(results, ServiceErrorMessage(code));

    std::string to;
    std::string from;
    if (!ReadText(root, "to", to) || !ReadText(root, "from", from))
        return FailWith(results, MalformedReplyMessage);
    if (from == to)
        return FailWith(results, "源语言相同");

    std::vector<std::string> translations;
    const Json::Value& elements = Member(root, "trans_result");
    if (elements.isArray()) {
        translations.reserve(elements.size());
        for (const Json::Value& element : elements) {
            std::string text;
            if (!element.isObject() || !ReadText(element, "dst", text))
                return FailWith(results, MalformedReplyMessage);
            TrimTranslation(text);
            translations.push_back(std::move(text));
        }
    }
    results = std::move(translations);
    return true;
}

} // namespace

bool ReadReply(const std::string& body, std::vector<std::string>& results)
{
    try {
        Json::Value root;
        if (!Parse(body, root))
            return FailWith(results, "JSON对象创建失败");
        return ReadTranslations(root, results);
    } catch (const std::exception&) {
        // jsoncpp reports some faults, such as nesting beyond its depth limit, by throwing.
        return FailWith(results, "JSON对象创建失败");
    }
}

} // namespace talvik
