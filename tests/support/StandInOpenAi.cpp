/*
 * Answers OpenAI-style chat completion requests. Handle checks the method and path, the bearer
 * key, the content type, the JSON body, the model, a temperature of 0, and a system message
 * followed by a user message; it then parses the items from the user message, and each failure is
 * an {"error": {...}} refusal. Next it takes the queued answer, checks response_format when the
 * body has one, and builds a chat.completion. Content shapes that reply's text from the items:
 * plain JSON, JSON wrapped in prose, JSON twice, JSON after a think block, or no JSON at all.
 * TranslationsJson drops, doubles, adds or reverses entries according to the answer kind.
 */
#include "support/StandInOpenAi.h"

#include "service/JsonText.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace talvik::test {

namespace {

struct Item {
    Json::Value Id;
    std::string Text;
};

// Error bodies have the shape {"error": {"message": ..., "type": ...}}.
StandInReply Refusal(int status, const std::string& message, const char* type)
{
    Json::Value body;
    body["error"]["message"] = message;
    body["error"]["type"] = type;
    return StandInReply::Json(status, WriteJson(body));
}

// The items at the end of the user message: the JSON array after its first line.
std::optional<std::vector<Item>> ItemsOf(const std::string& content)
{
    // With no newline there is nothing after the first line, so there are no items. For example,
    // "Translate:\n[{\"id\":1,\"text\":\"a\"}]" gives one item with id 1 and text "a".
    const std::size_t lineEnd = content.find('\n');
    if (lineEnd == std::string::npos)
        return std::nullopt;
    const std::optional<Json::Value> array = ParseJson(content.substr(lineEnd + 1), true);
    if (!array || !array->isArray() || array->empty())
        return std::nullopt;
    std::vector<Item> items;
    for (const Json::Value& item : *array) {
        const Json::Value& id = JsonMember(item, "id");
        const Json::Value& text = JsonMember(item, "text");
        // Each item must hold exactly two members, id as an integer and text as a string; any
        // other member rejects the whole array.
        if (!id.isIntegral() || !text.isString() || item.size() != 2)
            return std::nullopt;
        items.push_back({ id, text.asString() });
    }
    return items;
}

bool IsTypeOf(const Json::Value& schema, const char* type)
{
    const Json::Value& given = JsonMember(schema, "type");
    return given.isString() && given.asString() == type;
}

// response_format as a strict json_schema of {"translations": [{"id": integer, "text": string}]}.
bool IsTheSchema(const Json::Value& format)
{
    const Json::Value& schema = JsonMember(JsonMember(format, "json_schema"), "schema");
    const Json::Value& translations = JsonMember(JsonMember(schema, "properties"), "translations");
    const Json::Value& entry = JsonMember(translations, "items");
    const Json::Value& properties = JsonMember(entry, "properties");
    const Json::Value& required = JsonMember(entry, "required");
    // The required array must have exactly two entries; which names it holds is not looked at.
    return IsTypeOf(format, "json_schema")
        && JsonMember(JsonMember(format, "json_schema"), "name").isString()
        && IsTypeOf(schema, "object") && IsTypeOf(translations, "array")
        && IsTypeOf(entry, "object") && IsTypeOf(JsonMember(properties, "id"), "integer")
        && IsTypeOf(JsonMember(properties, "text"), "string") && required.isArray()
        && required.size() == 2;
}

Json::Value Entry(const Json::Value& id, const std::string& text)
{
    Json::Value entry;
    entry["id"] = id;
    entry["text"] = text;
    return entry;
}

std::string TranslationsJson(const std::vector<Item>& items, const OpenAiAnswer& answer)
{
    Json::Value entries(Json::arrayValue);
    for (const Item& item : items) {
        // Comparing with answer.Id picks the item that MissingId drops or DoubledId repeats; the
        // other kinds ignore the match.
        const bool chosen = item.Id.asLargestUInt() == answer.Id;
        if (answer.Kind == OpenAiAnswerKind::MissingId && chosen)
            continue;
        entries.append(Entry(item.Id, "译:" + item.Text));
        if (answer.Kind == OpenAiAnswerKind::DoubledId && chosen)
            entries.append(Entry(item.Id, "另一个译文"));
    }
    // The extra id is the item count plus 5, so three items give id 8.
    if (answer.Kind == OpenAiAnswerKind::UnknownId)
        entries.append(Entry(Json::Value(static_cast<Json::UInt64>(items.size() + 5)), "多余"));
    if (answer.Kind == OpenAiAnswerKind::OutOfOrder) {
        Json::Value reversed(Json::arrayValue);
        // The loop counts down from the size, so the unsigned index stops after entry 0 without
        // wrapping.
        for (Json::ArrayIndex i = entries.size(); i-- > 0;)
            reversed.append(entries[i]);
        entries = reversed;
    }
    Json::Value root;
    root["translations"] = entries;
    return WriteJson(root);
}

std::string Content(const std::vector<Item>& items, const OpenAiAnswer& answer)
{
    const std::string json = TranslationsJson(items, answer);
    switch (answer.Kind) {
    case OpenAiAnswerKind::ProseAround:
        // The prose before the JSON holds braces of its own, and the JSON sits inside a json code
        // fence.
        return "Sure! Here are the translations {as asked}:\n```json\n" + json
            + "\n```\nLet me know if you need more.";
    case OpenAiAnswerKind::TwoObjects:
        // The same JSON object appears twice, each after its own label.
        return "First try: " + json + "\nBetter: " + json;
    case OpenAiAnswerKind::NotJson:
        return "I am sorry, I cannot translate file names.";
    case OpenAiAnswerKind::Reasoning:
        // The think block holds an object of its own before the real JSON.
        return "<think>The user wants {\"translations\": []}; let me think.</think>\n" + json;
    default:
        return json;
    }
}

// Builds a chat.completion body with one assistant choice that ends with finish_reason "stop";
// only the content varies.
std::string Completion(const std::string& content)
{
    Json::Value body;
    body["id"] = "chatcmpl-stand-in";
    body["object"] = "chat.completion";
    body["model"] = StandInOpenAi::Model;
    Json::Value choice;
    choice["index"] = 0;
    choice["message"]["role"] = "assistant";
    choice["message"]["content"] = content;
    choice["finish_reason"] = "stop";
    body["choices"].append(choice);
    return WriteJson(body);
}

} // namespace

OpenAiAnswer OpenAiAnswer::Of(OpenAiAnswerKind kind, std::size_t id)
{
    OpenAiAnswer answer;
    answer.Kind = kind;
    answer.Id = id;
    return answer;
}

OpenAiAnswer OpenAiAnswer::RawReply(int status, std::string body)
{
    OpenAiAnswer answer;
    answer.Kind = OpenAiAnswerKind::Raw;
    answer.Reply = StandInReply::Json(status, std::move(body));
    return answer;
}

StandInOpenAi::StandInOpenAi(std::string key)
    : OwnKey(std::move(key))
    , Host([this](const PostedRequest& request) { return Handle(request); })
{
}

StandInReply StandInOpenAi::Handle(const PostedRequest& request)
{
    if (request.Method != "POST" || request.Path != Path)
        return Refusal(404, "Unknown request URL: " + request.Method + " " + request.Path,
            "invalid_request_error");
    const std::string authorization = request.Header("Authorization");
    // An empty OwnKey accepts any Authorization header, or none. On refusal, the first seven
    // characters, the length of "Bearer ", are cut off: "Bearer abc" is quoted as "abc", and a
    // header shorter than seven characters is quoted as empty.
    if (!OwnKey.empty() && authorization != "Bearer " + OwnKey)
        return Refusal(401,
            "Incorrect API key provided: "
                + authorization.substr(std::min<std::size_t>(7, authorization.size())),
            "invalid_request_error");
    if (!request.Header("Content-Type").starts_with("application/json"))
        return Refusal(400, "Content-Type must be application/json", "invalid_request_error");

    const std::optional<Json::Value> body = ParseJson(request.Body, true);
    if (!body || !body->isObject())
        return Refusal(
            400, "We could not parse the JSON body of your request.", "invalid_request_error");
    const Json::Value& model = JsonMember(*body, "model");
    if (!model.isString() || model.asString() != Model)
        return Refusal(404, "The model does not exist", "invalid_request_error");
    const Json::Value& temperature = JsonMember(*body, "temperature");
    const Json::Value& messages = JsonMember(*body, "messages");
    // temperature must be a number equal to 0, so 0 and 0.0 pass and a missing value does not.
    if (!temperature.isNumeric() || temperature.asDouble() != 0.0 || !messages.isArray()
        || messages.size() != 2)
        return Refusal(400, "temperature 0 and two messages expected", "invalid_request_error");
    const Json::Value& system = messages[0];
    const Json::Value& user = messages[1];
    // The system message must come first and the user message second, each with string content.
    if (JsonMember(system, "role").asString() != "system"
        || !JsonMember(system, "content").isString()
        || JsonMember(user, "role").asString() != "user" || !JsonMember(user, "content").isString())
        return Refusal(400, "a system and a user message expected", "invalid_request_error");
    const std::optional<std::vector<Item>> items = ItemsOf(JsonMember(user, "content").asString());
    if (!items)
        return Refusal(400, "the user message holds no items", "invalid_request_error");

    // The answer is taken before response_format is checked, so a request refused for its format
    // still uses up a scripted answer.
    const OpenAiAnswer answer = Queue.Next();
    const Json::Value& format = JsonMember(*body, "response_format");
    if (!format.isNull()) {
        // RefuseResponseFormat refuses only when response_format is present; without it, this
        // answer gives the plain JSON reply.
        if (answer.Kind == OpenAiAnswerKind::RefuseResponseFormat)
            return Refusal(
                400, "response_format is not supported by this server", "invalid_request_error");
        if (!IsTheSchema(format))
            return Refusal(
                400, "response_format is not the expected schema", "invalid_request_error");
    }
    // A raw answer still goes out only for a valid request with, when present, the expected
    // response_format.
    if (answer.Kind == OpenAiAnswerKind::Raw)
        return answer.Reply;
    StandInReply reply = StandInReply::Json(200, Completion(Content(*items, answer)));
    reply.Hold = answer.Kind == OpenAiAnswerKind::Hold;
    return reply;
}

} // namespace talvik::test
