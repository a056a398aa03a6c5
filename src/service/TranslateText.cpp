#include "service/TranslateText.h"

#include "service/FailureText.h"
#include "service/HttpGet.h"
#include "service/ReplyReader.h"
#include "service/TranslateUrl.h"

#include <exception>

namespace talvik {

namespace {

// For a request that could not even be put together (the digest unavailable, memory exhausted).
constexpr const char* RequestFailedMessage = "翻译请求失败";

// Sends the request and reads the reply; on failure the one message is in failure.
bool Translate(const ServiceAccess& access, const std::string& sourceText,
    std::vector<TranslatedLine>& lines, std::string& failure)
{
    lines.clear();
    try {
        std::string url;
        if (!BuildTranslateUrl(access, sourceText, url)) {
            failure = RequestFailedMessage;
            return false;
        }
        const HttpReply reply = HttpGet(url, access.Limits);
        if (reply.Status != 200) {
            failure = "网络访问错误:" + std::to_string(reply.Status);
            return false;
        }
        return ReadReply(reply.Body, lines, failure);
    } catch (const std::exception&) {
        lines.clear();
        failure = RequestFailedMessage;
        return false;
    }
}

} // namespace

bool TranslateText(
    const ServiceAccess& access, const std::string& sourceText, std::vector<std::string>& results)
{
    results.clear();
    std::vector<TranslatedLine> lines;
    std::string failure;
    if (!Translate(access, sourceText, lines, failure))
        return FailWith(results, std::move(failure));
    results.reserve(lines.size());
    for (TranslatedLine& line : lines)
        results.push_back(std::move(line.Translation));
    return true;
}

bool TranslateLines(const ServiceAccess& access, const std::string& sourceText,
    std::vector<TranslatedLine>& lines, std::string& failure)
{
    failure.clear();
    return Translate(access, sourceText, lines, failure);
}

} // namespace talvik
