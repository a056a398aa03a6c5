/*
 * Helpers over jsoncpp: a member lookup that never throws, a parse that turns errors and
 * exceptions into no value, and compact writing that keeps UTF-8.
 */
#include "service/JsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstring>
#include <exception>
#include <memory>

namespace talvik {

const Json::Value& JsonMember(const Json::Value& holder, const char* name)
{
    if (!holder.isObject())
        return Json::Value::nullSingleton();
    // The end pointer comes from strlen, so name must be NUL-terminated.
    const Json::Value* found = holder.find(name, name + std::strlen(name));
    return found != nullptr ? *found : Json::Value::nullSingleton();
}

std::optional<Json::Value> ParseJson(std::string_view text, bool wholeText)
{
    try {
        Json::CharReaderBuilder builder;
        // With this false, "1 x" parses as 1; with it true, the same text fails.
        builder["failIfExtra"] = wholeText;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return std::nullopt;
        return root;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string WriteJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace talvik
