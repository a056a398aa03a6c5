/*
 * Builds the JSON body of one chat-completion request for a batch of names. The body holds a fixed
 * system prompt and a user message that names both languages and lists the names with ids 1, 2,
 * 3.... When withSchema is set it also carries a strict response_format schema for the answer.
 * ChatRequestBody assembles the body from Message, UserMessage and Schema.
 */
#include "service/openai/ChatRequest.h"

#include "service/JsonText.h"

namespace talvik {

const char* const ChatSystemPrompt
    = "You translate the names of files and folders. Each item is one name. Keep exactly as "
      "they are: numbers, dates, episode codes such as S01E01, resolutions such as 1080p, "
      "version numbers, file extensions, and brand and product names. Translate the rest of "
      "each name, and keep it usable as a file name. Answer with nothing but one JSON object "
      "of the form {\"translations\": [{\"id\": <the item's id>, \"text\": <its "
      "translation>}]}, with one entry for every item, each carrying the id of the item it "
      "translates.";

namespace {

Json::Value Schema()
{
    Json::Value entry;
    entry["type"] = "object";
    // The schema asks for integer ids. AnswersById also accepts ids written as digit strings,
    // which covers answers given without the schema.
    entry["properties"]["id"]["type"] = "integer";
    entry["properties"]["text"]["type"] = "string";
    entry["required"].append("id");
    entry["required"].append("text");
    entry["additionalProperties"] = false;

    Json::Value schema;
    schema["type"] = "object";
    schema["properties"]["translations"]["type"] = "array";
    schema["properties"]["translations"]["items"] = entry;
    schema["required"].append("translations");
    schema["additionalProperties"] = false;

    Json::Value format;
    format["type"] = "json_schema";
    format["json_schema"]["name"] = AnswerSchemaName;
    format["json_schema"]["strict"] = true;
    format["json_schema"]["schema"] = schema;
    return format;
}

std::string UserMessage(std::span<const ProviderName> names, const ProviderLanguages& languages)
{
    Json::Value items(Json::arrayValue);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Json::Value item;
        // Ids start at 1, so the name at index i is sent with id i + 1, and AnswersById maps them
        // back the same way.
        item["id"] = static_cast<Json::UInt64>(i + 1);
        item["text"] = names[i].Text;
        items.append(item);
    }
    // An empty From, as the auto source gives, asks the model to work out the language itself.
    const std::string from
        = languages.From.empty() ? "the language it is written in" : languages.From;
    return "Translate the text of every item from " + from + " into " + languages.To + ".\n"
        + WriteJson(items);
}

Json::Value Message(const char* role, const std::string& content)
{
    Json::Value message;
    message["role"] = role;
    message["content"] = content;
    return message;
}

} // namespace

std::string ChatRequestBody(const std::string& model, std::span<const ProviderName> names,
    const ProviderLanguages& languages, bool withSchema)
{
    Json::Value body;
    body["model"] = model;
    // Temperature 0 asks the model for its most likely answer rather than a varied one.
    body["temperature"] = 0;
    body["stream"] = false;
    body["messages"].append(Message("system", ChatSystemPrompt));
    body["messages"].append(Message("user", UserMessage(names, languages)));
    if (withSchema)
        body["response_format"] = Schema();
    return WriteJson(body);
}

} // namespace talvik
