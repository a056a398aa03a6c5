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

HttpLimits LimitsOf(const ServiceAccess& access)
{
    HttpLimits limits;
    limits.ConnectTimeoutMs = access.ConnectTimeoutMs;
    limits.TransferTimeoutMs = access.TransferTimeoutMs;
    limits.MaxRedirects = access.MaxRedirects;
    limits.MaxBodyBytes = access.MaxReplyBytes;
    return limits;
}

} // namespace

bool TranslateText(
    const ServiceAccess& access, const std::string& sourceText, std::vector<std::string>& results)
{
    results.clear();
    try {
        std::string url;
        if (!BuildTranslateUrl(access, sourceText, url))
            return FailWith(results, RequestFailedMessage);
        const HttpReply reply = HttpGet(url, LimitsOf(access));
        if (reply.Status != 200)
            return FailWith(results, "网络访问错误:" + std::to_string(reply.Status));
        return ReadReply(reply.Body, results);
    } catch (const std::exception&) {
        return FailWith(results, RequestFailedMessage);
    }
}

} // namespace talvik
