#include "service/TranslateText.h"

#include "service/FailureText.h"
#include "service/HttpGet.h"
#include "service/ReplyReader.h"
#include "service/TranslateUrl.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <string_view>

namespace talvik {

namespace {

// For a request that could not even be put together (the digest unavailable, memory exhausted).
constexpr const char* RequestFailedMessage = "翻译请求失败";

HttpLimits LimitsOf(const ServiceAccess& access)
{
    HttpLimits limits;
    limits.ConnectTimeoutMs = access.ConnectTimeoutMs;
    limits.TransferTimeoutMs = access.TransferTimeoutMs;
    limits.MaxRedirects = access.MaxRedirects;
    limits.MaxBodyBytes = access.MaxReplyBytes;
    return limits;
}

// Sends the request and reads the reply into results, as TranslateText does; body keeps the
// reply's body for a second look.
bool Translate(const ServiceAccess& access, const std::string& sourceText,
    std::vector<std::string>& results, std::string& body)
{
    results.clear();
    try {
        std::string url;
        if (!BuildTranslateUrl(access, sourceText, url))
            return FailWith(results, RequestFailedMessage);
        HttpReply reply = HttpGet(url, LimitsOf(access));
        if (reply.Status != 200)
            return FailWith(results, "网络访问错误:" + std::to_string(reply.Status));
        body = std::move(reply.Body);
        return ReadReply(body, results);
    } catch (const std::exception&) {
        return FailWith(results, RequestFailedMessage);
    }
}

// A member of an object; none for a missing member or a holder that is no object.
const Json::Value* Find(const Json::Value& holder, std::string_view name)
{
    return holder.isObject() ? holder.find(name.data(), name.data() + name.size()) : nullptr;
}

// The "src" of every element of "trans_result", of a body that ReadReply has accepted.
std::vector<std::string> ReadSources(const std::string& body)
{
    std::vector<std::string> sources;
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors))
        return sources;
    const Json::Value* elements = Find(root, "trans_result");
    if (elements == nullptr || !elements->isArray())
        return sources;
    for (const Json::Value& element : *elements) {
        const Json::Value* source = Find(element, "src");
        sources.push_back(source != nullptr && source->isString() ? source->asString() : "");
    }
    return sources;
}

} // namespace

bool TranslateText(
    const ServiceAccess& access, const std::string& sourceText, std::vector<std::string>& results)
{
    std::string body;
    return Translate(access, sourceText, results, body);
}

bool TranslateLines(const ServiceAccess& access, const std::string& sourceText,
    std::size_t sentLines, std::vector<TranslatedLine>& lines, std::string& failure)
{
    lines.clear();
    failure.clear();
    std::vector<std::string> results;
    std::string body;
    if (!Translate(access, sourceText, results, body)) {
        failure = results.empty() ? std::string() : std::move(results.back());
        return false;
    }
    try {
        // Reading the body a second time costs about as much as the first reading, so only a
        // reply that cannot be matched by position pays for it.
        std::vector<std::string> sources;
        if (results.size() != sentLines)
            sources = ReadSources(body);
        sources.resize(results.size());
        lines.reserve(results.size());
        for (std::size_t i = 0; i < results.size(); ++i)
            lines.push_back({ std::move(sources[i]), std::move(results[i]) });
        return true;
    } catch (const std::exception&) {
        // jsoncpp's depth limit, or memory exhausted, while reading the sources.
        lines.clear();
        failure = RequestFailedMessage;
        return false;
    }
}

} // namespace talvik
