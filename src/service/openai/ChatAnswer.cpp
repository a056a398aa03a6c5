#include "service/openai/ChatAnswer.h"

#include "service/JsonText.h"

#include <string_view>
#include <vector>

namespace talvik {

namespace {

constexpr std::string_view ThinkStart = "<think>";
constexpr std::string_view ThinkEnd = "</think>";

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    return text;
}

// The answer after its reasoning; nothing when the reasoning never ends.
std::optional<std::string_view> AfterReasoning(std::string_view text)
{
    text = WithoutLeadingBlanks(text);
    if (!text.starts_with(ThinkStart))
        return text;
    const std::size_t end = text.find(ThinkEnd);
    if (end == std::string_view::npos)
        return std::nullopt;
    return text.substr(end + ThinkEnd.size());
}

// The outermost {...} spans of a text. Braces count only outside JSON strings, and a string
// starts only inside a span: a quote in the prose around it means nothing.
std::vector<std::string_view> BraceSpans(std::string_view text)
{
    std::vector<std::string_view> spans;
    std::size_t depth = 0;
    std::size_t start = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"' && depth > 0) {
            inString = true;
        } else if (c == '{') {
            if (depth++ == 0)
                start = i;
        } else if (c == '}' && depth > 0) {
            if (--depth == 0)
                spans.push_back(text.substr(start, i + 1 - start));
        }
    }
    return spans;
}

// The entries of the answer: its "translations", or the answer itself when it is an array.
const Json::Value& Entries(const Json::Value& answer)
{
    if (answer.isArray())
        return answer;
    return JsonMember(answer, "translations");
}

// The id an entry carries: a whole number, or a text of nothing but digits.
std::optional<std::size_t> IdOf(const Json::Value& entry)
{
    const Json::Value& id = JsonMember(entry, "id");
    if (id.isUInt64() && id.isIntegral())
        return static_cast<std::size_t>(id.asUInt64());
    if (!id.isString())
        return std::nullopt;
    const std::string digits = id.asString();
    if (digits.empty() || digits.size() > 9
        || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(digits));
}

bool IsBlank(const std::string& text)
{
    return WithoutLeadingBlanks(text).empty();
}

} // namespace

std::optional<Json::Value> AnswerJson(const std::string& content)
{
    const std::optional<std::string_view> answer = AfterReasoning(content);
    if (!answer)
        return std::nullopt;
    if (std::optional<Json::Value> whole = ParseJson(*answer, true);
        whole && (whole->isObject() || whole->isArray()))
        return whole;
    std::optional<Json::Value> found;
    for (const std::string_view span : BraceSpans(*answer)) {
        std::optional<Json::Value> object = ParseJson(span, true);
        if (!object || !object->isObject())
            continue;
        if (found)
            return std::nullopt;
        found = std::move(object);
    }
    return found;
}

ProviderReply AnswersById(
    std::span<const ProviderName> names, const std::optional<Json::Value>& answer)
{
    // For each id 1..n: how many entries carry it, and the text of the last one.
    std::vector<std::size_t> carried(names.size() + 1, 0);
    std::vector<std::optional<std::string>> texts(names.size() + 1);
    const Json::Value& entries = answer ? Entries(*answer) : Json::Value::nullSingleton();
    if (entries.isArray()) {
        for (const Json::Value& entry : entries) {
            const std::optional<std::size_t> id = IdOf(entry);
            if (!id || *id == 0 || *id > names.size())
                continue;
            ++carried[*id];
            const Json::Value& text = JsonMember(entry, "text");
            if (text.isString() && !IsBlank(text.asString()))
                texts[*id] = text.asString();
            else
                texts[*id].reset();
        }
    }
    ProviderReply reply;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t id = i + 1;
        reply.Names.push_back(
            { names[i].Id, carried[id] == 1 ? texts[id] : std::optional<std::string>() });
    }
    return reply;
}

} // namespace talvik
